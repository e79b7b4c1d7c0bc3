// A keyboard service for programs that test the libraries without the game: key table and last key.
#pragma once

#include <cstdint>

#include "machine.h"
#include "virtual/input.h"

namespace test {

// What the game's own service does for the libraries' readers; prefix bytes are skipped.
inline void keyboard_service() {
  uint8_t b = machine::keyboard_port();
  if (b == 0xE0 || b == 0xE1) return;
  if (b & 0x80) {
    key.set(b & 0x7F, 0);
  } else {
    key.set(b, 1);
    lastkey = int16_t(b);
  }
}

}  // namespace test
