// Headless scripts: parsing the command language.
#include "script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace script {

namespace {

// Turns script text into a flat list of commands that carry their line numbers. parse cuts the
// text into lines; parse_line strips the comment, splits the rest into words, checks the argument
// count and converts each argument with a small parser. Each of these parsers returns false and
// sets a reason on bad input, and parse puts the line number in front of it. tap and click become
// several simple commands, with the time between them as explicit waits. Commands gather in a
// local list that reaches the caller only when the whole text has parsed.
constexpr double kDefaultHold = 0.1;
// Between a click's move and its press: a widget that reads the position and then the
// button, in two polls, must see the pointer arrive first. More than one pass of a loop
// that waits for the retrace.
constexpr int64_t kClickSettleNs = 20'000'000;
constexpr double kLongestWait = 1e6;  // seconds; anything longer is surely a typo

std::string quoted(std::string_view word) {
  std::string s = "'";
  s.append(word);
  s += '\'';
  return s;
}

// The words are views into the line, not copies, so the script text must outlive them. A blank
// line gives an empty list.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave i equal to start, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool parse_seconds(std::string_view word, int64_t* ns, std::string* why) {
  std::string text(word);
  char* end = nullptr;
  errno = 0;
  double s = std::strtod(text.c_str(), &end);
  // strtod alone would also take signs, exponents, hex, inf and nan. The character test shuts
  // these out, while *end catches 1.2.3 and a lone point.
  bool digits_only = text.find_first_not_of("0123456789.") == std::string::npos;
  if (!digits_only || *end || errno || !std::isfinite(s)) {
    *why = "bad number of seconds '" + text + "'";
    return false;
  }
  // The cap also keeps the conversion in range: 1e6 seconds is 1e15 ns, well inside int64_t.
  if (s > kLongestWait) {
    *why = "wait of " + text + " seconds is too long";
    return false;
  }
  *ns = std::llround(s * 1e9);
  return true;
}

// A whole number: decimal digits, or 0x and hex digits, and nothing else. Checked digit by
// digit: strtol would also take a sign after the prefix, leading blanks, and stop at a NUL.
bool parse_int(std::string_view word, long* value) {
  int base = 10;
  // A bare 0x is too short for this test, stays decimal and fails at its x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  long v = 0;
  for (char c : word) {
    // A character that is no digit maps to base itself, so the one test digit >= base refuses it
    // as well as a hex letter in a decimal number.
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : base;
    // The limit is tested before multiplying, because signed overflow would be undefined: v * base
    // + digit fits exactly when v is at most (LONG_MAX - digit) / base.
    if (digit >= base || v > (LONG_MAX - digit) / base) return false;
    v = v * base + digit;
  }
  *value = v;
  return true;
}

bool parse_code(std::string_view word, Command* c, std::string* why) {
  long v = 0;
  if (!parse_int(word, &v)) {
    *why = "bad key code '" + std::string(word) + "'";
    return false;
  }
  // 0xE048 has the high byte 0xE0, so it becomes code 0x48 with extended set; 0x48 alone is the
  // plain key.
  bool extended = (v & 0xFF00) == 0xE000;
  long code = extended ? (v & 0xFF) : v;
  // The mask above ignores bits past the sixteenth, so 0x1E048 also looks extended; the test
  // against 0xFFFF refuses it.
  if ((v > 0x7F && !extended) || v > 0xFFFF || code < 1 || code > 0x7F) {
    *why = "key code " + std::string(word) + " is not a make code 1-127 (or 0xE001-0xE07F)";
    return false;
  }
  c->code = static_cast<uint8_t>(code);
  c->extended = extended;
  return true;
}

bool parse_position(std::string_view wx, std::string_view wy, Command* c, std::string* why) {
  long x = 0, y = 0;
  if (!parse_int(wx, &x) || !parse_int(wy, &y)) {
    *why = "bad position '" + std::string(wx) + " " + std::string(wy) + "'";
    return false;
  }
  // parse_int takes no sign, so only the upper bounds need a test.
  if (x > 319 || y > 199) {
    *why = "position " + std::string(wx) + " " + std::string(wy) + " is outside the 320 x 200 screen";
    return false;
  }
  c->x = static_cast<int>(x);
  c->y = static_cast<int>(y);
  return true;
}

bool parse_button(std::string_view word, int* buttons, std::string* why) {
  if (word == "left")
    *buttons = 1;
  else if (word == "right")
    *buttons = 2;
  else if (word == "middle")
    *buttons = 4;
  else {
    *why = "unknown button '" + std::string(word) + "' (left, right or middle)";
    return false;
  }
  return true;
}

// One line into its commands; false with *why on a bad line.
bool parse_line(std::string_view line, int number, std::vector<Command>* out, std::string* why) {
  // The comment goes first and takes a carriage return after it along; on a line without one, the
  // return is removed next, or it would stick to the last word. A # also ends a shot's path.
  if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> w = split_words(line);
  if (w.empty()) return true;
  std::string_view name = w[0];
  size_t args = w.size() - 1;

  // Each branch calls this before it touches w[1] or later words, since it is what proves they
  // exist.
  auto arity = [&](size_t least, size_t most) {
    if (args < least) {
      *why = quoted(name) + " is missing an argument";
      return false;
    }
    if (args > most) {
      *why = quoted(name) + " has too many arguments";
      return false;
    }
    return true;
  };
  Command c;
  c.line = number;
  // index is the position of the optional hold time among the words; with fewer arguments than
  // that, the default of 0.1 s applies.
  auto hold = [&](size_t index, int64_t* ns) {
    if (args < index) {
      *ns = std::llround(kDefaultHold * 1e9);
      return true;
    }
    return parse_seconds(w[index], ns, why);
  };

  if (name == "wait") {
    if (!arity(1, 1) || !parse_seconds(w[1], &c.wait_ns, why)) return false;
    c.op = Op::kWait;
    out->push_back(c);
  } else if (name == "down" || name == "up") {
    if (!arity(1, 1) || !parse_code(w[1], &c, why)) return false;
    c.op = name == "down" ? Op::kDown : Op::kUp;
    out->push_back(c);
  } else if (name == "tap") {
    int64_t ns = 0;
    if (!arity(1, 2) || !parse_code(w[1], &c, why) || !hold(2, &ns)) return false;
    // tap 0x1E 0.5 becomes down 0x1E, a wait of 500000000 ns and up 0x1E. Copying c gives the wait
    // the same line number.
    Command wait = c;
    wait.op = Op::kWait;
    wait.wait_ns = ns;
    c.op = Op::kDown;
    out->push_back(c);
    out->push_back(wait);
    c.op = Op::kUp;
    out->push_back(c);
  } else if (name == "move") {
    if (!arity(2, 2) || !parse_position(w[1], w[2], &c, why)) return false;
    c.op = Op::kMove;
    out->push_back(c);
  } else if (name == "press" || name == "release") {
    // Left is the default, set first so that parse_button can replace it when a button is named.
    c.buttons = 1;
    if (!arity(0, 1) || (args == 1 && !parse_button(w[1], &c.buttons, why))) return false;
    c.op = name == "press" ? Op::kPress : Op::kRelease;
    out->push_back(c);
  } else if (name == "click") {
    int64_t ns = 0;
    if (!arity(2, 3) || !parse_position(w[1], w[2], &c, why) || !hold(3, &ns)) return false;
    // click 10 20 becomes five commands: move, a 20 ms wait, press, a 100 ms wait and release. c
    // is reused, so each step copied from it keeps the position and line.
    c.op = Op::kMove;
    out->push_back(c);
    Command settle = c;
    settle.op = Op::kWait;
    settle.wait_ns = kClickSettleNs;
    out->push_back(settle);
    c.buttons = 1;
    c.op = Op::kPress;
    out->push_back(c);
    Command wait = c;
    wait.op = Op::kWait;
    wait.wait_ns = ns;
    out->push_back(wait);
    c.op = Op::kRelease;
    out->push_back(c);
  } else if (name == "shot") {
    if (!arity(1, 1)) return false;
    c.op = Op::kShot;
    c.path = std::string(w[1]);
    out->push_back(c);
  } else if (name == "quit") {
    if (!arity(0, 0)) return false;
    c.op = Op::kQuit;
    out->push_back(c);
  } else {
    *why = "unknown command " + quoted(name);
    return false;
  }
  return true;
}

}  // namespace

bool parse(std::string_view text, std::vector<Command>* out, std::string* error) {
  std::vector<Command> commands;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack a newline; pos then moves past the end and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines count too, so the number in a message matches the script as written.
    ++number;
    std::string why;
    if (!parse_line(text.substr(pos, end - pos), number, &commands, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    pos = end + 1;
  }
  out->insert(out->end(), commands.begin(), commands.end());
  return true;
}

}  // namespace script
