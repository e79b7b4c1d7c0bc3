// Helpers for the game's suites: a fresh world on a fresh machine, and text read off a frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "flow/services.h"
#include "state.h"
#include "test_support.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace test {

// A fresh headless machine, every game object at its start value, no key held,
// and the surface handles that start-up sets.
inline void fresh_world(uint32_t seed = 1) {
  fresh_machine(seed);
  reset_state();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
}

// True when, on rows y ... y + 7 of columns x1 ... x2 of a 320-wide frame, the pixels in
// `colour` are exactly those putstr gives `text` at (x, y) in sysfont: the text stands
// there and nothing else in that colour.
inline bool shows_text(const uint8_t* frame, int x, int y, const char* text, int colour, int x1, int x2) {
  static Surface scratch;
  std::memset(scratch, 0, sizeof scratch);
  putstr(&sysfont, x, y, text, 1, segment_of(scratch));
  bool ink = false;
  for (int row = y; row < y + 8; ++row)
    for (int col = x1; col <= x2; ++col) {
      bool want = scratch[row * 320 + col] != 0;
      ink |= want;
      if (want != (frame[row * 320 + col] == colour)) return false;
    }
  return ink;
}

}  // namespace test
