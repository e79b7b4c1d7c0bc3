// The machine's command line: parsing and help.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "machine.h"

namespace options {

namespace {

// Turns argv into an Options record in one left-to-right pass, and supplies the usage and help
// texts. parse fills a local record, handing option values to small parsers that check the text
// and its range; parse_size splits a window size at the x and checks each half with parse_side.
// The caller's record is assigned only after the whole line has passed, so a failure leaves it
// untouched and sets the error text. The first fault ends the pass, and a repeated option keeps
// its last value.
bool parse_seed(const char* text, uint32_t* seed) {
  // strtoull would accept a sign and wrap a negated number into a large one.
  if (!*text || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  // *end catches trailing text such as 12x, errno a value beyond 64 bits, and the last test one
  // beyond 32: 4294967295 passes, 4294967296 does not.
  if (*end || errno || v > 0xFFFFFFFFull) return false;
  *seed = static_cast<uint32_t>(v);
  return true;
}

// Digits only. The cap of five characters keeps v at 99999 or less, so the sum cannot overflow
// before the range test.
bool parse_side(std::string_view text, int least, int* out) {
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < least || v > machine::kMaxWindowSide) return false;
  *out = v;
  return true;
}

}  // namespace

bool parse_size(const std::string& text, int* width, int* height) {
  // The first x splits the text: 960x720 gives 960 and 720. A second x falls into the height and
  // fails its digit test; a missing side is an empty view, which parse_side refuses.
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  std::string_view t(text);
  int w = 0, h = 0;
  if (!parse_side(t.substr(0, x), machine::kMinWindowWidth, &w) ||
      !parse_side(t.substr(x + 1), machine::kMinWindowHeight, &h)) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

bool parse(int argc, char** argv, Options* out, std::string* error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Checked before the branches, so that each ++i below stays inside argv. The next word is
    // taken as the value even if it looks like an option.
    bool takes_value = arg == "--script" || arg == "--seed" || arg == "--window" || arg == "--scale";
    if (takes_value && i + 1 >= argc) {
      *error = "kvor: " + std::string(arg) + " needs a value";
      return false;
    }
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--script") {
      o.has_script = true;
      o.script = argv[++i];
    } else if (arg == "--seed") {
      if (!parse_seed(argv[++i], &o.seed)) {
        *error = std::string("kvor: --seed needs a number 0-4294967295, not '") + argv[i] + "'";
        return false;
      }
      o.seed_given = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--window") {
      if (!parse_size(argv[++i], &o.width, &o.height)) {
        *error = std::string("kvor: --window needs WIDTHxHEIGHT, at least ") +
                 std::to_string(machine::kMinWindowWidth) + "x" + std::to_string(machine::kMinWindowHeight) +
                 ", not '" + argv[i] + "'";
        return false;
      }
      o.window_given = true;
    } else if (arg == "--scale") {
      if (!video::parse_scale(argv[++i], &o.scale)) {
        *error = std::string("kvor: --scale needs sharp, nearest or integer, not '") + argv[i] + "'";
        return false;
      }
      o.scale_given = true;
    } else {
      *error = "kvor: unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Tested after the loop, so the two options may come in either order.
  if (o.has_script && !o.headless) {
    *error = "kvor: --script needs --headless";
    return false;
  }
  *out = o;
  return true;
}

std::string usage() {
  return "usage: kvor [--headless --script FILE] [--seed N] [--fullscreen] [--window WxH] "
         "[--scale sharp|nearest|integer]";
}

std::string help() {
  return "  --headless            run without a window, on virtual time\n"
         "  --script FILE         with --headless: keys, clicks and shots, one a line\n"
         "  --seed N              the random seed, 0-4294967295 (default: the time of day)\n"
         "  --fullscreen          start in fullscreen (Alt+Enter switches back and forth)\n"
         "  --window WxH          start in a window of W x H pixels (default 960x720)\n"
         "  --scale MODE          sharp (default), nearest, or integer (whole multiples)\n";
}

}  // namespace options
