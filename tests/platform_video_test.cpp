// What the window shows and hears, without a window: key bytes by position, colours, the 4:3 fit.
#include <gtest/gtest.h>

#include <vector>

#include "keymap.h"
#include "video.h"

namespace {

std::vector<uint8_t> bytes(int usage, bool down) {
  uint8_t out[keymap::kMaxBytes];
  int n = keymap::set1_bytes(usage, down, out);
  return std::vector<uint8_t>(out, out + n);
}

// USB HID usages, which are SDL's scancodes.
TEST(KeyMap, KeysSendTheirSet1BytesByPosition) {
  struct Case {
    int usage;
    const char* key;
    std::vector<uint8_t> make;
  } cases[] = {
      {4, "A", {0x1E}},
      {20, "Q", {0x10}},
      {29, "Z", {0x2C}},
      {30, "1", {0x02}},
      {39, "0", {0x0B}},
      {40, "Enter", {0x1C}},
      {41, "Esc", {0x01}},
      {42, "Backspace", {0x0E}},
      {43, "Tab", {0x0F}},
      {44, "Space", {0x39}},
      {45, "- (Finnish +)", {0x0C}},
      {47, "[ (Finnish \x86)", {0x1A}},
      {49, "\\", {0x2B}},
      {50, "ISO # (Finnish ')", {0x2B}},
      {51, "; (Finnish \x94)", {0x27}},
      {52, "' (Finnish \x84)", {0x28}},
      {53, "` (Finnish \x15)", {0x29}},
      {56, "/ (Finnish -)", {0x35}},
      {57, "Caps Lock", {0x3A}},
      {58, "F1", {0x3B}},
      {67, "F10", {0x44}},
      {68, "F11", {0x57}},
      {69, "F12", {0x58}},
      {71, "Scroll Lock", {0x46}},
      {73, "Insert", {0xE0, 0x52}},
      {74, "Home", {0xE0, 0x47}},
      {75, "Page Up", {0xE0, 0x49}},
      {76, "Delete", {0xE0, 0x53}},
      {77, "End", {0xE0, 0x4F}},
      {78, "Page Down", {0xE0, 0x51}},
      {79, "Right", {0xE0, 0x4D}},
      {80, "Left", {0xE0, 0x4B}},
      {81, "Down", {0xE0, 0x50}},
      {82, "Up", {0xE0, 0x48}},
      {83, "Num Lock", {0x45}},
      {84, "keypad /", {0xE0, 0x35}},
      {85, "keypad *", {0x37}},
      {86, "keypad -", {0x4A}},
      {87, "keypad +", {0x4E}},
      {88, "keypad Enter", {0xE0, 0x1C}},
      {89, "keypad 1", {0x4F}},
      {92, "keypad 4", {0x4B}},
      {93, "keypad 5", {0x4C}},
      {96, "keypad 8", {0x48}},
      {98, "keypad 0", {0x52}},
      {99, "keypad .", {0x53}},
      {100, "< >", {0x56}},
      {101, "Menu", {0xE0, 0x5D}},
      {224, "left Ctrl", {0x1D}},
      {225, "left Shift", {0x2A}},
      {226, "left Alt", {0x38}},
      {227, "left Windows", {0xE0, 0x5B}},
      {228, "right Ctrl", {0xE0, 0x1D}},
      {229, "right Shift", {0x36}},
      {230, "right Alt", {0xE0, 0x38}},
      {231, "right Windows", {0xE0, 0x5C}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes(c.usage, true), c.make) << c.key;
    std::vector<uint8_t> brk = c.make;
    brk.back() |= 0x80;
    EXPECT_EQ(bytes(c.usage, false), brk) << c.key;
  }
}

TEST(KeyMap, LongSequencesAndKeysAPcDoesNotHave) {
  EXPECT_EQ(bytes(70, true), (std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x37}));  // Print Screen
  EXPECT_EQ(bytes(70, false), (std::vector<uint8_t>{0xE0, 0xB7, 0xE0, 0xAA}));
  EXPECT_EQ(bytes(72, true), (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));  // Pause
  EXPECT_TRUE(bytes(72, false).empty());
  for (int usage : {-1, 0, 1, 3, 102, 150, 223, 232, 512}) {
    EXPECT_TRUE(bytes(usage, true).empty()) << usage;
  }
  // Every make code a 105-key keyboard sends comes from exactly one key position,
  // apart from the two places of the \ key.
  int seen[256] = {};
  for (int usage = 0; usage < 232; ++usage) {
    if (usage == 70 || usage == 72) continue;
    std::vector<uint8_t> b = bytes(usage, true);
    if (b.empty()) continue;
    ++seen[b.size() == 2 ? 0x80 | b[1] : b[0]];
  }
  for (int code = 0; code < 256; ++code) EXPECT_LE(seen[code], code == 0x2B ? 2 : 1) << code;
}

TEST(Video, PaletteWidensAndHonoursTheMask) {
  uint8_t dac[768] = {};
  dac[3 * 1 + 0] = 63;
  dac[3 * 1 + 1] = 32;
  dac[3 * 1 + 2] = 1;
  dac[3 * 0x81 + 2] = 63;
  uint32_t argb[256];
  video::argb_palette(dac, 0xFF, argb);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[1], 0xFFFF8204u);  // 63 -> 255, 32 -> 130, 1 -> 4
  EXPECT_EQ(argb[0x81], 0xFF0000FFu);
  video::argb_palette(dac, 0x7F, argb);
  EXPECT_EQ(argb[0x81], 0xFFFF8204u);  // pixel 0x81 shows entry 1

  uint8_t screen[64000];
  for (int i = 0; i < 64000; ++i) screen[i] = uint8_t(i % 3 == 0 ? 1 : 0);
  std::vector<uint32_t> out(330 * 200, 7);
  video::convert(screen, argb, out.data(), 330);
  EXPECT_EQ(out[0], 0xFFFF8204u);
  EXPECT_EQ(out[1], 0xFF000000u);
  EXPECT_EQ(out[330 + 0], 0xFF000000u);  // row 1 starts with screen byte 320 (320 % 3 = 2)
  EXPECT_EQ(out[330 + 1], 0xFFFF8204u);
  EXPECT_EQ(out[325], 7u);  // the pitch padding is left alone
}

TEST(Video, FitsFourToThreeAndMapsThePointer) {
  struct Case {
    int w, h;
    video::Rect r;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}}, {1200, 600, {200, 0, 800, 600}}, {800, 900, {0, 150, 800, 600}},
      {321, 240, {0, 0, 320, 240}}, {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    video::Rect r = video::fit_4_3(c.w, c.h);
    EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
  }
  video::Rect shown{200, 0, 800, 600};
  struct Point {
    int ax, ay, sx, sy;
  } points[] = {{200, 0, 0, 0},       {202, 2, 0, 0},       {203, 3, 1, 1},
                {999, 599, 319, 199}, {1199, 0, 319, 0},    {0, 300, 0, 100},
                {199, -5, 0, 0},      {600, 300, 160, 100}, {1000, 600, 319, 199}};
  for (const Point& p : points) {
    int sx, sy;
    video::area_to_screen(shown, p.ax, p.ay, &sx, &sy);
    EXPECT_EQ(sx, p.sx) << p.ax << "," << p.ay;
    EXPECT_EQ(sy, p.sy) << p.ax << "," << p.ay;
  }
}

TEST(Video, ThePointerIsAnOutlinedArrow) {
  for (int y = 0; y < video::kPointerHeight; ++y) {
    ASSERT_EQ(std::string(video::kPointer[y]).size(), size_t(video::kPointerWidth)) << y;
  }
  EXPECT_EQ(video::kPointer[0][0], 'X');  // the hot spot is drawn
  // White never touches the clear background: the black outline is closed.
  for (int y = 0; y < video::kPointerHeight; ++y) {
    for (int x = 0; x < video::kPointerWidth; ++x) {
      if (video::kPointer[y][x] != 'o') continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int nx = x + dx, ny = y + dy;
        ASSERT_TRUE(nx >= 0 && ny >= 0 && nx < video::kPointerWidth && ny < video::kPointerHeight);
        EXPECT_NE(video::kPointer[ny][nx], '.') << x << "," << y;
      }
    }
  }
}

}  // namespace
