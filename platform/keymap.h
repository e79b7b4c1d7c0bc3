// Physical keys to PC keyboard bytes: USB HID usages (which SDL scancodes are) to scan code set 1.
#pragma once

#include <cstdint>

namespace keymap {

constexpr int kMaxBytes = 6;

// The bytes a PC keyboard sends when the key at `usage` goes down (also on every
// typematic repeat) or up: the make code, or the break code (make + 0x80), with 0xE0
// before extended keys; Print Screen and Pause send their longer sequences, and Pause
// nothing when it goes up. Returns how many bytes were written to `out`, 0 for a key
// a 105-key PC keyboard does not have.
int set1_bytes(int usage, bool down, uint8_t out[kMaxBytes]);

}  // namespace keymap
