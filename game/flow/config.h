// kvor.cfg: the settings as 65 raw little-endian bytes in a fixed order.
#pragma once

// Reads kvor.cfg, or sets the defaults without it; then gives the tanks their keys.
void loadcfg();
// 1 written, 0 failed (the previous file stays whole).
int savecfg();
