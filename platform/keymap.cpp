// Physical keys to PC keyboard bytes: the table by key position.
#include "keymap.h"

namespace keymap {

namespace {

constexpr uint16_t kExtended = 0xE000;
constexpr int kPrintScreen = 70;
constexpr int kPause = 72;

// Indexed by USB HID usage (keyboard page); 0 where no PC key sits.
// clang-format off
constexpr uint16_t kSet1[232] = {
    0, 0, 0, 0,
    // 4-29: a-z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    // 30-39: 1-9, 0
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
    // 40-56: Enter, Esc, Backspace, Tab, Space, - = [ ] \ (ISO: the key left of Enter
    // sends the same as \), ; ' ` , . /
    0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29,
    0x33, 0x34, 0x35,
    // 57-69: Caps Lock, F1-F12
    0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
    // 70-83: Print Screen and Pause (sequences, below), Scroll Lock, Insert, Home,
    // Page Up, Delete, End, Page Down, right, left, down, up, Num Lock
    0, 0x46, 0, kExtended | 0x52, kExtended | 0x47, kExtended | 0x49, kExtended | 0x53,
    kExtended | 0x4F, kExtended | 0x51, kExtended | 0x4D, kExtended | 0x4B, kExtended | 0x50,
    kExtended | 0x48, 0x45,
    // 84-99: keypad / * - + Enter 1 2 3 4 5 6 7 8 9 0 .
    kExtended | 0x35, 0x37, 0x4A, 0x4E, kExtended | 0x1C, 0x4F, 0x50, 0x51, 0x4B, 0x4C,
    0x4D, 0x47, 0x48, 0x49, 0x52, 0x53,
    // 100: the < > key of 102/105-key keyboards; 101: Menu
    0x56, kExtended | 0x5D,
    // 102-223: nothing a 105-key keyboard has
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 224-231: left Ctrl, Shift, Alt, Windows; right Ctrl, Shift, Alt (AltGr), Windows
    0x1D, 0x2A, 0x38, kExtended | 0x5B, kExtended | 0x1D, 0x36, kExtended | 0x38,
    kExtended | 0x5C,
};
// clang-format on
static_assert(kSet1[100] == 0x56 && kSet1[224] == 0x1D && kSet1[231] == (kExtended | 0x5C));

}  // namespace

int set1_bytes(int usage, bool down, uint8_t out[kMaxBytes]) {
  if (usage == kPrintScreen) {
    const uint8_t make[] = {0xE0, 0x2A, 0xE0, 0x37};
    const uint8_t brk[] = {0xE0, 0xB7, 0xE0, 0xAA};
    for (int i = 0; i < 4; ++i) out[i] = down ? make[i] : brk[i];
    return 4;
  }
  if (usage == kPause) {
    if (!down) return 0;
    const uint8_t make[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    for (int i = 0; i < 6; ++i) out[i] = make[i];
    return 6;
  }
  if (usage < 0 || usage >= int(sizeof kSet1 / sizeof kSet1[0]) || kSet1[usage] == 0) return 0;
  uint16_t code = kSet1[usage];
  int n = 0;
  if (code & kExtended) out[n++] = 0xE0;
  out[n++] = static_cast<uint8_t>((code & 0x7F) | (down ? 0 : 0x80));
  return n;
}

}  // namespace keymap
