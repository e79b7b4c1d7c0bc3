// kvor.cfg: the settings as 65 raw little-endian bytes in a fixed order.
#pragma once

#include <cstdint>

constexpr int kConfigBytes = 65;

// Reads kvor.cfg, or sets the defaults without it; then gives the tanks their keys.
void loadcfg();
// 1 written, 0 failed (the previous file stays whole).
int savecfg();
// The settings as the file's bytes, and back (then the tanks get their keys): how an
// online game's host hands its settings to the others.
void settings_to_bytes(uint8_t out[kConfigBytes]);
void settings_from_bytes(const uint8_t in[kConfigBytes]);
