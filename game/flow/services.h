// The keyboard and timer interrupt services.
#pragma once

#include <cstdint>

#include "virtual/input.h"

extern Polled<uint8_t> kavail;  // 1 after a make code, 0 after any break code

// INT 9: one byte from the keyboard port into key, lastkey and kavail.
void i9();
// INT 1Ch: Timer + 1.
void i1c();

// kavail and the saved vectors back to their start values, for a program-wide reset.
void reset_services();

// Installed right after graphics mode is set, removed right after text mode.
void install_services();
void remove_services();
