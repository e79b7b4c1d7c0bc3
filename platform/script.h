// Headless scripts: the command language of `--script`, parsed into timed machine commands.
//
// One command a line; `#` starts a comment; blank lines are allowed:
//   wait S              let S seconds (decimal, e.g. 0.25) of virtual time pass
//   down C / up C       set-1 make code C, 1-127, decimal or 0x hex, goes down / up;
//                       0xE0nn (nn 01-7F) is the extended key nn, sent after its 0xE0 prefix
//   tap C [S]           down, hold S seconds (default 0.1), up
//   move X Y            pointer to screen pixel (X, Y), 0-319 x 0-199
//   press [B]           mouse button B (left, right or middle; default left) goes down
//   release [B]         ... and up
//   click X Y [S]       move, wait 0.02 s so the game sees the pointer arrive, left down,
//                       hold S seconds (default 0.1), left up
//   shot FILE           save what the screen shows now (pointer excluded) as a PNG;
//                       a relative FILE is taken from the directory the program was
//                       started in, not the game directory it changes into
//   quit                the window is closed; later commands do not run
// Commands run in order, each as soon as virtual time reaches it: only `wait`, the
// holds of `tap` and `click` and the click's settling let time pass between commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

enum class Op : uint8_t { kWait, kDown, kUp, kMove, kPress, kRelease, kShot, kQuit };

struct Command {
  Op op = Op::kWait;
  int line = 0;         // script line it came from, for messages
  int64_t wait_ns = 0;  // kWait
  uint8_t code = 0;     // kDown, kUp: the make code
  bool extended = false;
  int x = 0, y = 0;  // kMove
  int buttons = 0;   // kPress, kRelease: bit 0 left, bit 1 right, bit 2 middle
  std::string path;  // kShot
};

// Parses a whole script, expanding tap and click into their steps, and appends the
// commands to *out. On a bad line nothing is appended and *error is "line N: reason".
bool parse(std::string_view text, std::vector<Command>* out, std::string* error);

}  // namespace script
