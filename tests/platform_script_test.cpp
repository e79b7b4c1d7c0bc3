// The script language: every command, its expansions and its errors.
#include <gtest/gtest.h>

#include "script.h"

namespace {

using script::Command;
using script::Op;

// Parses a script that is expected to be good. A failure is recorded with its message but does not
// stop the test, and the caller gets whatever is in out.
std::vector<Command> parse_ok(std::string_view text) {
  std::vector<Command> out;
  std::string error;
  EXPECT_TRUE(script::parse(text, &out, &error)) << error;
  return out;
}

TEST(ScriptParse, EveryCommand) {
  auto c = parse_ok(
      "# a comment line\n"
      "\n"
      "wait 1.5   # trailing comment\n"
      "down 30\n"
      "up 0x1E\n"
      "down 0xE048\n"
      "move 319 199\n"
      "press\n"
      "press right\n"
      "release middle\n"
      "release\n"
      "shot out/a.png\r\n"
      "quit\n");
  ASSERT_EQ(c.size(), 11u);
  EXPECT_EQ(c[0].op, Op::kWait);
  EXPECT_EQ(c[0].wait_ns, 1'500'000'000);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].op, Op::kDown);
  EXPECT_EQ(c[1].code, 30);
  EXPECT_FALSE(c[1].extended);
  EXPECT_EQ(c[2].op, Op::kUp);
  EXPECT_EQ(c[2].code, 0x1E);
  EXPECT_EQ(c[3].code, 0x48);
  EXPECT_TRUE(c[3].extended);
  EXPECT_EQ(c[4].op, Op::kMove);
  EXPECT_EQ(c[4].x, 319);
  EXPECT_EQ(c[4].y, 199);
  EXPECT_EQ(c[5].op, Op::kPress);
  EXPECT_EQ(c[5].buttons, 1);
  EXPECT_EQ(c[6].buttons, 2);
  EXPECT_EQ(c[7].op, Op::kRelease);
  EXPECT_EQ(c[7].buttons, 4);
  EXPECT_EQ(c[8].buttons, 1);
  EXPECT_EQ(c[9].op, Op::kShot);
  // The script line ends in \r\n, and the carriage return must not become part of the file name.
  EXPECT_EQ(c[9].path, "out/a.png");
  EXPECT_EQ(c[10].op, Op::kQuit);
  EXPECT_EQ(c[10].line, 13);
}

// A tap becomes three commands and a click five, so the four lines start at indices 0, 3, 6 and
// 11. Without a time the key or button is held for 0.1 s; a given time replaces only that hold,
// and the 20 ms after the move stay.
TEST(ScriptParse, TapAndClickExpandIntoTheirSteps) {
  auto c = parse_ok("tap 57\ntap 0x01 0.5\nclick 10 20\nclick 1 2 0.25\n");
  std::vector<Op> ops;
  for (const Command& x : c) ops.push_back(x.op);
  // A click lets the pointer arrive before the button goes down.
  EXPECT_EQ(ops, (std::vector<Op>{Op::kDown, Op::kWait, Op::kUp, Op::kDown, Op::kWait, Op::kUp, Op::kMove,
                                  Op::kWait, Op::kPress, Op::kWait, Op::kRelease, Op::kMove, Op::kWait,
                                  Op::kPress, Op::kWait, Op::kRelease}));
  EXPECT_EQ(c[1].wait_ns, 100'000'000);
  EXPECT_EQ(c[2].code, 57);
  EXPECT_EQ(c[4].wait_ns, 500'000'000);
  EXPECT_EQ(c[6].x, 10);
  EXPECT_EQ(c[6].y, 20);
  EXPECT_EQ(c[7].wait_ns, 20'000'000);
  EXPECT_EQ(c[8].buttons, 1);
  EXPECT_EQ(c[9].wait_ns, 100'000'000);
  EXPECT_EQ(c[10].buttons, 1);
  EXPECT_EQ(c[12].wait_ns, 20'000'000);
  EXPECT_EQ(c[14].wait_ns, 250'000'000);
  EXPECT_EQ(c[15].line, 4);
}

// Numbers fail in two ways with separate messages: text that is no number is "bad", while a
// readable number out of range is named with its limits. So '-1 5' is a bad position and '320 0'
// lies outside. Key codes end at 127 because bit 7 marks a release: 0x9E is the release byte of
// 0x1E, and a script says up 0x1E instead. The message repeats the code as it was written.
TEST(ScriptParse, BadLinesNameTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 3", "line 1: unknown command 'jump'"},
      {"wait 1\n\nwait", "line 3: 'wait' is missing an argument"},
      {"wait 1 2", "line 1: 'wait' has too many arguments"},
      {"wait -1", "line 1: bad number of seconds '-1'"},
      {"wait 1e3", "line 1: bad number of seconds '1e3'"},
      {"wait abc", "line 1: bad number of seconds 'abc'"},
      {"wait 5000000", "line 1: wait of 5000000 seconds is too long"},
      {"down", "line 1: 'down' is missing an argument"},
      {"down 0", "line 1: key code 0 is not a make code 1-127 (or 0xE001-0xE07F)"},
      {"up 128", "line 1: key code 128 is not a make code 1-127 (or 0xE001-0xE07F)"},
      {"down 0x9E", "line 1: key code 0x9E is not a make code 1-127 (or 0xE001-0xE07F)"},
      {"down 0xE080", "line 1: key code 0xE080 is not a make code 1-127 (or 0xE001-0xE07F)"},
      {"down x1", "line 1: bad key code 'x1'"},
      {"down 0x", "line 1: bad key code '0x'"},
      {"tap 57 0.1 2", "line 1: 'tap' has too many arguments"},
      {"tap 57 soon", "line 1: bad number of seconds 'soon'"},
      {"move 10", "line 1: 'move' is missing an argument"},
      {"move 320 0", "line 1: position 320 0 is outside the 320 x 200 screen"},
      {"move 0 200", "line 1: position 0 200 is outside the 320 x 200 screen"},
      {"move -1 5", "line 1: bad position '-1 5'"},
      {"press both", "line 1: unknown button 'both' (left, right or middle)"},
      {"release left right", "line 1: 'release' has too many arguments"},
      {"click 5 5 x", "line 1: bad number of seconds 'x'"},
      {"shot", "line 1: 'shot' is missing an argument"},
      {"shot a b", "line 1: 'shot' has too many arguments"},
      {"quit now", "line 1: 'quit' has too many arguments"},
  };
  for (const Case& c : cases) {
    std::vector<Command> out;
    std::string error;
    EXPECT_FALSE(script::parse(c.text, &out, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // A refused script must leave out untouched, as a caller may already have commands in it.
    EXPECT_TRUE(out.empty()) << c.text;
  }
}

// A number is decimal digits or 0x and hex digits: no sign, blank or stray byte anywhere,
// after the prefix as little as before it.
TEST(ScriptParse, BadNumbersAreRefusedWithTheirLine) {
  struct Case {
    // These are std::string and not char pointers because some cases contain zero bytes, which
    // would end a C string early. The s suffix keeps the bytes after a zero. In "19\0\0005" the
    // second escape takes three octal digits, so the text is 19, two zero bytes and the digit 5.
    std::string text;
    std::string error;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"move 0x-5 0x-9", "line 1: bad position '0x-5 0x-9'"},
      {"wait 1\ndown 0x-1FFF", "line 2: bad key code '0x-1FFF'"},
      {"move -5 0", "line 1: bad position '-5 0'"},
      {"move 0x+5 0", "line 1: bad position '0x+5 0'"},
      {"move +5 0", "line 1: bad position '+5 0'"},
      {"up 0x-E048", "line 1: bad key code '0x-E048'"},
      {"down 0x 1", "line 1: 'down' has too many arguments"},
      {"down 0xx1", "line 1: bad key code '0xx1'"},
      {"down 0x1G", "line 1: bad key code '0x1G'"},
      {"down 1_0", "line 1: bad key code '1_0'"},
      {"down \v5", "line 1: bad key code '\v5'"},
      {"down 5\f", "line 1: bad key code '5\f'"},
      {"tap 3\0\0 1"s, "line 1: bad key code '3\0\0'"s},
      {"click 319 19\0\0005"s, "line 1: bad position '319 19\0\0005'"s},
      {"move 99999999999999999999999 0", "line 1: bad position '99999999999999999999999 0'"},
      {"down 0xFFFFFFFFFFFFFFFFFFFF", "line 1: bad key code '0xFFFFFFFFFFFFFFFFFFFF'"},
      {"down 0x1E001", "line 1: key code 0x1E001 is not a make code 1-127 (or 0xE001-0xE07F)"},
  };
  // The numbers too long for an integer must be refused rather than wrapped round. 0x1E001 does
  // fit, but cut to 16 bits it would be 0xE001, a valid extended key, so the range has to be
  // checked on the full value. Vertical tab and form feed do not separate words; they stay in the
  // argument and spoil it.
  for (const Case& c : cases) {
    std::vector<Command> out;
    std::string error;
    EXPECT_FALSE(script::parse(c.text, &out, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(out.empty()) << c.text;
  }
  // And what stays allowed: either case of prefix and digits, leading zeros.
  std::vector<Command> out;
  std::string error;
  // 0X13F is 319 and 0xc7 is 199, the last column and row, so the limits hold for hex as for
  // decimal.
  ASSERT_TRUE(script::parse("move 0X13F 0xc7\ndown 0XE04d\nup 007", &out, &error)) << error;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].x, 319);
  EXPECT_EQ(out[0].y, 199);
  EXPECT_TRUE(out[1].extended);
  EXPECT_EQ(out[1].code, 0x4D);
  EXPECT_EQ(out[2].code, 7);
}

// Parsing adds to the end of out, so several scripts can be gathered in one list. The commands of
// a script go in only once all its lines are good.
TEST(ScriptParse, AppendsAfterWhatIsThere) {
  std::vector<Command> out;
  std::string error;
  ASSERT_TRUE(script::parse("quit", &out, &error));
  ASSERT_TRUE(script::parse("wait 2\n", &out, &error));
  ASSERT_FALSE(script::parse("wait 1\nbogus\n", &out, &error));
  ASSERT_EQ(out.size(), 2u);  // the bad script added nothing, not even its good first line
  EXPECT_EQ(out[0].op, Op::kQuit);
  EXPECT_EQ(out[1].op, Op::kWait);
}

}  // namespace
