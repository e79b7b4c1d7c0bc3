// The mouse driver calls, the key table, keyavail and the ascii translation.
#include <gtest/gtest.h>

#include "headless.h"
#include "machine.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

// A keyboard service of the kind the game installs, so that key and lastkey follow the machine.
void keyboard_service() {
  // The port gives the key's code on a press and the code plus 0x80 on a release: 28 sets key[28],
  // 156 clears it.
  uint8_t c = machine::keyboard_port();
  if (c < 0x80) {
    key.set(c, 1);
    lastkey = c;
  } else {
    // lastkey is left alone on a release, which is why ascii() still answers after the key is up.
    key.set(c - 0x80, 0);
  }
}

// key, lastkey and the keyboard vector are global, so they are set up anew for each test and the
// service is taken out again afterwards.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    key.clear();
    lastkey = 0;
    machine::set_vector(machine::kKeyboardVector, keyboard_service);
  }
  void TearDown() override {
    machine::set_vector(machine::kKeyboardVector, nullptr);
    key.clear();
  }
  // A key event reaches the table through the service as machine time passes, so tests call this
  // between a key event and their checks.
  static void settle() { headless::advance(0.001); }

  // The key table as the service leaves it with code held (and modifiers).
  static int translate(int code, bool shift, bool alt = false, int shift_code = 42) {
    // The table is cleared first so that no modifier survives from the previous call. The code
    // itself goes only into lastkey, and ascii() needs no more than that and the modifiers.
    key.clear();
    key.set(shift_code, shift ? 1 : 0);
    key.set(56, alt ? 1 : 0);
    lastkey = int16_t(code);
    return ascii();
  }
};

TEST_F(InputTest, MousebuttonPrefersLeftAndIgnoresMiddle) {
  // The buttons are bits: 1 left, 2 right, 4 middle. All three held (7) reports 1, right with
  // middle (6) reports 2, and the middle one alone reports 0.
  struct Case {
    int buttons;
    unsigned char result;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {6, 2}, {7, 1}};
  for (const Case& c : cases) {
    headless::mouse_buttons(c.buttons);
    EXPECT_EQ(mousebutton(), c.result) << c.buttons;
  }
}

TEST_F(InputTest, PositionsAreScreenPixels) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {319, 199}, {160, 100}, {1, 2}};
  for (const Case& c : cases) {
    headless::mouse_move(c.x, c.y);
    EXPECT_EQ(mousex(), c.x);
    EXPECT_EQ(mousey(), c.y);
  }
  int x, y, buttons;
  headless::mouse_move(319, 0);
  machine::poll();
  machine::mouse_state(&x, &y, &buttons);
  // The driver counts columns in double steps, so column 319 is about 638 there. Rows are not
  // scaled.
  EXPECT_EQ(x / 2, mousex());  // driver units halved
}

TEST_F(InputTest, MouserangeHandsTheDriverDoubledColumns) {
  mouserange(10, 20, 30, 40);
  // A position outside the range is pulled to its nearest limit, so (0, 0) reads as (10, 20), and
  // resetmouse() lifts the limits again.
  headless::mouse_move(0, 0);
  EXPECT_EQ(mousex(), 10);
  EXPECT_EQ(mousey(), 20);
  headless::mouse_move(319, 199);
  EXPECT_EQ(mousex(), 30);
  EXPECT_EQ(mousey(), 40);
  resetmouse();
  headless::mouse_move(319, 199);
  EXPECT_EQ(mousex(), 319);
}

TEST_F(InputTest, ShowsAndHidesNest) {
  resetmouse();
  EXPECT_EQ(machine::mouse_level(), -1);
  mouseon();
  EXPECT_EQ(machine::mouse_level(), 0);
  // Hides are counted: three of them take the level from 0 to -3, and two shows bring it only to
  // -1, still hidden. The level never rises above 0, so a surplus show cannot cancel a later hide.
  mouseoff();
  mouseoff();
  mouseoff();
  mouseon();
  mouseon();
  EXPECT_EQ(machine::mouse_level(), -1);
  mouseon();
  EXPECT_EQ(machine::mouse_level(), 0);
  mouseon();
  EXPECT_EQ(machine::mouse_level(), 0);
}

TEST_F(InputTest, KeyTableAndKeyavailFollowTheKeyboard) {
  headless::key_down(28);
  settle();
  EXPECT_EQ(key[28], 1);
  EXPECT_EQ(lastkey, 28);
  EXPECT_EQ(keyavail(), 1);
  EXPECT_EQ(getkey(), 28);
  EXPECT_EQ(ascii(), 201);
  headless::key_up(28);
  settle();
  EXPECT_EQ(key[28], 0);
  EXPECT_EQ(keyavail(), 0);
  // getkey() falls back to 0 once nothing is held, while ascii() keeps translating lastkey.
  EXPECT_EQ(getkey(), 0);
  EXPECT_EQ(ascii(), 201);  // until another key is pressed
  // Indexes on either side of the table's 128 codes read as 0, so callers need no range check of
  // their own.
  EXPECT_EQ(key[-1], 0);
  EXPECT_EQ(key[128], 0);

  // A grey arrow reaches the table under the keypad's code.
  headless::key_down(0x48, true);
  settle();
  EXPECT_EQ(key[0x48], 1);
  EXPECT_EQ(ascii(), 210);
}

TEST_F(InputTest, AsciiFollowsTheFinnishLayout) {
  // Keys without a character give values from 200 up, the same with and without Shift, and codes
  // with no meaning give 0. The last entry shows that 0x100 + 30 translates like 30.
  struct Case {
    int code, plain, shifted;
  } cases[] = {
      {0, 0, 0},       {1, 200, 200},  {2, '1', '!'},  {3, '2', '"'},
      {4, '3', '#'},   {5, '4', 0},    {6, '5', '%'},  {7, '6', '&'},
      {8, '7', '/'},   {9, '8', '('},  {10, '9', ')'}, {11, '0', '='},
      {12, '+', '?'},  {13, 0, '`'},   {14, 202, 202}, {15, 203, 203},
      {16, 'q', 'Q'},  {25, 'p', 'P'}, {26, 134, 143}, {27, '~', '^'},
      {28, 201, 201},  {29, 227, 227}, {30, 'a', 'A'}, {38, 'l', 'L'},
      {39, 148, 153},  {40, 132, 142}, {41, 21, 171},  {42, 228, 228},
      {43, '\'', '*'}, {44, 'z', 'Z'}, {50, 'm', 'M'}, {51, ',', ';'},
      {52, '.', ':'},  {53, '-', '_'}, {54, 229, 229}, {55, 0, 0},
      {56, 226, 226},  {57, 32, 32},   {58, 234, 234}, {59, 214, 214},
      {68, 223, 223},  {69, 230, 230}, {70, 232, 232}, {71, 206, 206},
      {72, 210, 210},  {73, 208, 208}, {74, 0, 0},     {75, 212, 212},
      {76, 0, 0},      {77, 213, 213}, {78, 0, 0},     {79, 207, 207},
      {80, 211, 211},  {81, 209, 209}, {82, 204, 204}, {83, 205, 205},
      {84, 0, 0},      {85, 0, 0},     {86, '<', '>'}, {87, 224, 224},
      {88, 225, 225},  {89, 0, 0},     {127, 0, 0},    {0x100 + 30, 'a', 'A'},
  };
  const char* row1 = "qwertyuiop";
  const char* row2 = "asdfghjkl";
  const char* row3 = "zxcvbnm";
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.code, false), c.plain) << c.code;
    EXPECT_EQ(translate(c.code, true), c.shifted) << c.code;
    EXPECT_EQ(translate(c.code, true, false, 54), c.shifted) << c.code << " with right Shift";
  }
  // Codes within a letter row are consecutive, and a capital is its small letter less 32: 'q' is
  // 113 and 'Q' is 81.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(translate(16 + i, true), row1[i] - 32);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(translate(30 + i, false), row2[i]);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(translate(44 + i, true), row3[i] - 32);
  // Codes 59 to 68 map in one run, 59 + 155 = 214 up to 68 + 155 = 223, and Shift makes no
  // difference.
  for (int code = 59; code <= 68; ++code) EXPECT_EQ(translate(code, true), code + 155);
}

TEST_F(InputTest, AltChangesOnlyThePlusKey) {
  // 92 is the backslash. Alt is stronger than Shift on this key, so the '?' of the shifted plus
  // key does not appear.
  EXPECT_EQ(translate(12, false, true), 92);
  EXPECT_EQ(translate(12, true, true), 92);
  EXPECT_EQ(translate(2, false, true), '1');
  EXPECT_EQ(translate(2, true, true), '!');
  EXPECT_EQ(translate(30, false, true), 'a');
  // Caps Lock held plays no part.
  key.clear();
  key.set(58, 1);
  lastkey = 30;
  EXPECT_EQ(ascii(), 'a');
}

}  // namespace
