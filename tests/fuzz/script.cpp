// Headless scripts: a script parses exactly when every line is in the language, and what
// it parses to is what the lines say. The grammar here is written apart from the parser.
#include "script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace {

using script::Command;
using script::Op;

// The input is split into lines, and each line is turned into the commands it should give, up to
// the first line that is refused. The same text then goes through script::parse, and the verdict,
// the reported line number and the commands must agree. The small helpers judge single words and
// return false for one outside the language; expect_line combines them and appends to the expected
// list.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Holds only for characters is_hex accepts. Setting bit 0x20 turns 'A' into 'a', so both give 10.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// A whole number: decimal digits, or 0x / 0X and hex digits. Large values saturate.
bool number(std::string_view w, long* v) {
  int base = 10;
  // A bare "0x" is too short for the prefix, stays decimal and is refused at the x.
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
    base = 16;
    w.remove_prefix(2);
  }
  if (w.empty()) return false;
  long value = 0;
  for (char c : w) {
    if (base == 10 ? !is_digit(c) : !is_hex(c)) return false;
    value = value * base + hex_value(c);
    // Capping at each digit keeps a long word from overflowing. The cap lies above every limit the
    // callers test, so such a word is still refused as a key or position.
    if (value > 0xFFFFFF) value = 0xFFFFFF;
  }
  *v = value;
  return true;
}

// Seconds: digits with at most one point, at least one digit, at most 10^6.
bool seconds(std::string_view w, int64_t* ns) {
  int points = 0, digits = 0;
  for (char c : w) {
    if (c == '.')
      ++points;
    else if (is_digit(c))
      ++digits;
    else
      return false;
  }
  // "5." and ".5" pass; "." and "1.2.3" do not. Signs and exponents were refused above, so strtod
  // sees only plain decimals.
  if (points > 1 || digits == 0) return false;
  double s = std::strtod(std::string(w).c_str(), nullptr);
  // The limit keeps the result at 10^15 nanoseconds or less, well within 64 bits.
  if (s > 1e6) return false;
  *ns = std::llround(s * 1e9);
  return true;
}

bool key_code(std::string_view w, Command* c) {
  long v = 0;
  if (!number(w, &v)) return false;
  if (v >= 1 && v <= 0x7F) {
    c->code = uint8_t(v);
    c->extended = false;
    return true;
  }
  // The high byte E0 marks an extended key: 0xE048 gives code 0x48 with extended set. Values
  // between the two ranges are refused.
  if (v >= 0xE001 && v <= 0xE07F) {
    c->code = uint8_t(v & 0xFF);
    c->extended = true;
    return true;
  }
  return false;
}

bool position(std::string_view wx, std::string_view wy, Command* c) {
  long x = 0, y = 0;
  // number takes no sign, so only the upper bounds need a test.
  if (!number(wx, &x) || !number(wy, &y) || x > 319 || y > 199) return false;
  c->x = int(x);
  c->y = int(y);
  return true;
}

// The commands one line stands for; false when the line is not in the language.
bool expect_line(std::string_view line, int n, std::vector<Command>* out) {
  if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  // Only a carriage return at the very end is dropped; one elsewhere stays part of its word.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> w;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    w.push_back(line.substr(i, j - i));
    i = j;
  }
  // Blank and comment-only lines are accepted and add no command, but they still count in the
  // numbering.
  if (w.empty()) return true;
  Command c;
  c.line = n;
  // Pushes a copy of c as it stands, so fields must be set before each call.
  auto add = [&](Op op) {
    c.op = op;
    out->push_back(c);
  };
  // The word at this index is optional; without it the hold is a tenth of a second.
  auto hold = [&](size_t at, int64_t* ns) {
    *ns = 100'000'000;
    return w.size() <= at || seconds(w[at], ns);
  };
  std::string_view name = w[0];
  size_t args = w.size() - 1;
  if (name == "wait") {
    if (args != 1 || !seconds(w[1], &c.wait_ns)) return false;
    add(Op::kWait);
  } else if (name == "down" || name == "up") {
    if (args != 1 || !key_code(w[1], &c)) return false;
    add(name == "down" ? Op::kDown : Op::kUp);
  } else if (name == "tap") {
    int64_t ns = 0;
    // The count is tested first, so w[1] exists when it is read. "tap 30 0.5" gives down, a wait
    // of 500,000,000 ns, then up.
    if (args < 1 || args > 2 || !key_code(w[1], &c) || !hold(2, &ns)) return false;
    add(Op::kDown);
    c.wait_ns = ns;
    add(Op::kWait);
    c.wait_ns = 0;
    add(Op::kUp);
  } else if (name == "move") {
    if (args != 2 || !position(w[1], w[2], &c)) return false;
    add(Op::kMove);
  } else if (name == "press" || name == "release") {
    if (args > 1) return false;
    c.buttons = 1;
    if (args == 1) {
      if (w[1] == "left")
        c.buttons = 1;
      else if (w[1] == "right")
        c.buttons = 2;
      else if (w[1] == "middle")
        c.buttons = 4;
      else
        return false;
    }
    add(name == "press" ? Op::kPress : Op::kRelease);
  } else if (name == "click") {
    int64_t ns = 0;
    // "click 10 20" becomes five commands: move, wait 20 ms, press, wait 100 ms, release.
    if (args < 2 || args > 3 || !position(w[1], w[2], &c) || !hold(3, &ns)) return false;
    add(Op::kMove);
    c.wait_ns = 20'000'000;  // the pointer arrives before the button goes down
    add(Op::kWait);
    c.wait_ns = 0;
    c.buttons = 1;
    add(Op::kPress);
    c.wait_ns = ns;
    add(Op::kWait);
    c.wait_ns = 0;
    add(Op::kRelease);
  } else if (name == "shot") {
    if (args != 1) return false;
    c.path = std::string(w[1]);
    add(Op::kShot);
  } else if (name == "quit") {
    if (args != 0) return false;
    add(Op::kQuit);
  } else {
    return false;
  }
  return true;
}

// The fields each command means; the parser may leave the others as it likes.
bool same(const Command& a, const Command& b) {
  if (a.op != b.op || a.line != b.line) return false;
  switch (a.op) {
    case Op::kWait:
      return a.wait_ns == b.wait_ns;
    case Op::kDown:
    case Op::kUp:
      return a.code == b.code && a.extended == b.extended;
    case Op::kMove:
      return a.x == b.x && a.y == b.y;
    case Op::kPress:
    case Op::kRelease:
      return a.buttons == b.buttons;
    case Op::kShot:
      return a.path == b.path;
    case Op::kQuit:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Command> expected;
  int bad_line = 0, n = 0;
  for (size_t pos = 0; pos < text.size() && !bad_line;) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++n;
    if (!expect_line(text.substr(pos, end - pos), n, &expected)) bad_line = n;
    // Without a final newline this goes one past the size and ends the loop; with one, no extra
    // empty line is counted.
    pos = end + 1;
  }

  std::vector<Command> got(1);  // what was there before stays, and nothing is added on a refusal
  std::string error;
  bool parsed = script::parse(text, &got, &error);
  // Both verdicts are printed before the checks, because FUZZ_CHECK itself names only the
  // condition.
  if (parsed != (bad_line == 0) ||
      (!parsed && error.rfind("line " + std::to_string(bad_line) + ": ", 0) != 0))
    std::fprintf(stderr, "parser: %s; grammar: %s %d\n", parsed ? "parsed" : error.c_str(),
                 bad_line ? "refuses line" : "accepts", bad_line);
  FUZZ_CHECK(parsed == (bad_line == 0));
  if (!parsed) {
    FUZZ_CHECK(got.size() == 1);
    FUZZ_CHECK(error.rfind("line " + std::to_string(bad_line) + ": ", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(got.size() == expected.size() + 1);
  // The entry placed in got beforehand shifts the parsed commands by one.
  for (size_t i = 0; i < expected.size(); ++i) FUZZ_CHECK(same(got[i + 1], expected[i]));
  return 0;
}
