// Mouse and keyboard access: the mouse driver, the key-state table and text entry codes.
#include "virtual/input.h"

#include "machine.h"

// poll() comes first because the handlers it runs may write value_; loading before it would return
// the state from before the delivery. It can also throw WindowClosed, so a plain read may leave
// the caller's loop.
template <typename T>
Polled<T>::operator T() const {
  machine::poll();
  return value_;
}

// The conversion operator is defined in this file, not in the header, so a Polled of another type
// needs its own line here to link.
template class Polled<int16_t>;
template class Polled<uint8_t>;

int16_t KeyTable::operator[](int code) const {
  machine::poll();
  machine::key_read();
  return raw(code);
}

KeyTable key;
Polled<int16_t> lastkey;

void reset_input() {
  key.clear();
  lastkey = 0;
}

void resetmouse() { machine::mouse_reset(); }
void mouseon() { machine::mouse_show(); }
void mouseoff() { machine::mouse_hide(); }

// Every query asks the driver afresh, as the original's three interrupt calls did.
unsigned char mousebutton() {
  int x, y, buttons;
  machine::poll();
  // This call uses up a click that was pressed and let go since the last one, so keep the result
  // instead of asking twice.
  machine::mouse_state(&x, &y, &buttons);
  if (buttons & 1) return 1;
  if (buttons & 2) return 2;
  return 0;
}

int mousex() {
  int x, y;
  machine::poll();
  machine::mouse_position(&x, &y);
  // The driver counts two units per column: 639 / 2 gives 319.
  return x / 2;
}

int mousey() {
  int x, y;
  machine::poll();
  machine::mouse_position(&x, &y);
  return y;
}

void mouserange(int x1, int y1, int x2, int y2) {
  // Doubling undoes the halving in mousex(): a right edge of 319 becomes 638, which reads back as
  // 319.
  machine::mouse_range_x(2 * x1, 2 * x2);
  machine::mouse_range_y(y1, y2);
}

int keyavail() {
  machine::poll();
  // The port keeps its latest byte, so this stays 1 until another byte arrives; break codes and
  // the 0xE0 prefix are 0x80 or more and give 0.
  return machine::keyboard_port() < 0x80 ? 1 : 0;
}

int getkey() {
  machine::poll();
  int code = machine::keyboard_port();
  return keyavail() ? code : 0;
}

namespace {

constexpr int kAsciiCodes = 89;  // scan codes 89 and above give nothing

struct AsciiTables {
  uint8_t plain[kAsciiCodes] = {};
  uint8_t shifted[kAsciiCodes] = {};
};

// The Finnish layout: both columns for every key, letters lower and upper case.
constexpr AsciiTables make_ascii_tables() {
  // Codes that get no entry below, such as 55 and 74, stay 0 and so give no character.
  AsciiTables t;
  auto both = [&t](int code, int plain, int shifted) {
    t.plain[code] = uint8_t(plain);
    t.shifted[code] = uint8_t(shifted);
  };
  auto letters = [&both](int first, const char* row) {
    // The row must be lower case: code 16 gets 'q' and 'q' - 'a' + 'A' = 'Q'.
    for (int i = 0; row[i] != 0; ++i) both(first + i, row[i], row[i] - 'a' + 'A');
  };
  both(1, 200, 200);
  const char digit_shift[] = {'!', '"', '#', 0, '%', '&', '/', '(', ')'};
  // Code 2 gives 49, '1', with '!'; code 5 gives '4' and nothing with Shift.
  for (int code = 2; code <= 10; ++code) both(code, code + 47, digit_shift[code - 2]);
  both(11, '0', '=');
  both(12, '+', '?');
  both(13, 0, '`');
  both(14, 202, 202);
  both(15, 203, 203);
  letters(16, "qwertyuiop");
  both(26, 134, 143);
  both(27, '~', '^');
  both(28, 201, 201);
  both(29, 227, 227);
  letters(30, "asdfghjkl");
  both(39, 148, 153);
  both(40, 132, 142);
  both(41, 21, 171);
  both(42, 228, 228);
  both(43, '\'', '*');
  letters(44, "zxcvbnm");
  both(51, ',', ';');
  both(52, '.', ':');
  both(53, '-', '_');
  both(54, 229, 229);
  both(56, 226, 226);
  both(57, 32, 32);
  both(58, 234, 234);
  for (int code = 59; code <= 68; ++code) both(code, code + 155, code + 155);
  both(69, 230, 230);
  both(70, 232, 232);
  both(71, 206, 206);
  both(72, 210, 210);
  both(73, 208, 208);
  both(75, 212, 212);
  both(77, 213, 213);
  both(79, 207, 207);
  both(80, 211, 211);
  both(81, 209, 209);
  both(82, 204, 204);
  both(83, 205, 205);
  both(86, '<', '>');
  both(87, 224, 224);
  both(88, 225, 225);
  return t;
}

constexpr AsciiTables kAscii = make_ascii_tables();

}  // namespace

int ascii() {
  // Copied once, since the key reads below poll and may change lastkey before the lookup.
  uint8_t k = uint8_t(int16_t(lastkey));
  bool alt = key[56] != 0;
  bool shift = key[42] != 0 || key[54] != 0;
  if (alt && k == 12) return 92;  // the one Alt combination: Alt and "+" give "\"
  if (k >= kAsciiCodes) return 0;
  return shift ? kAscii.shifted[k] : kAscii.plain[k];
}
