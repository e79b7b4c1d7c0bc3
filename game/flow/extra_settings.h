// kvor.ini: the settings kvor.cfg has no room for, as plain `key = value` lines beside it.
#pragma once

#include <cstdint>
#include <string>

// ---- Computer players, index 0 for player 1 ----------------------------------------
extern uint8_t Computer[3];       // 1: the computer drives this player
extern uint8_t ComputerLevel[3];  // 0 Helppo, 1 Normaali, 2 Vaikea, 3 Mestari

// The values without a file: people at every tank, the computers at Normaali.
void set_default_extra_settings();

// Reads kvor.ini: each known key with a good value sets its setting, every other setting
// keeps its default; a missing, short or damaged file gives the defaults for what it
// lacks. Lines of keys it does not know are kept for the next write.
void load_extra_settings();
// Writes kvor.ini, the kept lines included. 1 written, 0 failed (the old file stays whole).
int save_extra_settings();

// The window as it was left last time, from kvor.ini, for the machine to open it so.
// Called right after the machine starts, before anything is shown or recorded.
void load_display_prefs();
// At exit: the window's mode, size and scale into kvor.ini, the rest of the file as it
// stands. 1 written, 0 failed.
int save_display_prefs();

// The file's text as it would be written, and its reading from a text: for the tests.
std::string extra_settings_text();
void read_extra_settings_text(const std::string& text);

