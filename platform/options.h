// The machine's command line: --headless, --script, --seed and the display options, with their help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video.h"

namespace options {

struct Options {
  bool headless = false;
  bool has_script = false;
  std::string script;
  bool seed_given = false;
  uint32_t seed = 0;
  bool fullscreen = false;    // --fullscreen
  bool window_given = false;  // --window WxH: in a window of that size
  int width = 0, height = 0;
  bool scale_given = false;
  video::Scale scale = video::Scale::kSharp;
};

// Reads argv[1..argc-1]. False on an unknown option, a missing or bad value, or
// --script without --headless, with *error the one line that names it.
bool parse(int argc, char** argv, Options* out, std::string* error);

// "usage: kvor [--headless --script FILE] ..." on one line.
std::string usage();

// One line per option, each ending in a newline.
std::string help();

// "WxH" with both sides within the window limits of machine.h.
bool parse_size(const std::string& text, int* width, int* height);

}  // namespace options
