// The program-wide state in one place: the settings, the world of the battle, and the
// palette and picture buffers; and the one reset that puts all of it back.
#pragma once

#include <cstdint>

#include "battle/world.h"
#include "flow/settings.h"
#include "virtual/graphics.h"

extern uint8_t palette[768];
extern Surface virtscr;  // the frame buffer
extern Surface tausta;   // the background; holds the title picture before the menu
extern uint16_t virseg;
extern uint16_t taustaseg;

// Gives the three tanks the keys of the players' settings.
void setplayerkeys();

// Puts every program-wide object back to its start value, as at program start: the
// settings, the world, the buffers, and the libraries' and services' own globals.
void reset_state();
