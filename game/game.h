// The game's operations, module by module.
#pragma once

#include <cstdint>

// ---- Program entry, title and main menu -----------------------------------------
int kvor_main(int argc, char** argv);
void setsystem();
void logo();
void drawmain();

// ---- Configuration file ---------------------------------------------------------
void loadcfg();
int savecfg();  // 1 written, 0 failed (the previous file stays whole)

// ---- Rounds ---------------------------------------------------------------------
void uusipeli();  // round setup
void peli();      // the game frame loop
// The frame-rate measurement of one game: Timer at the last measurement, frames
// counted since, and the rate as text (empty until the first measurement).
struct Refresh {
  int32_t oldtimer;
  int16_t refresh;
  char reftxt[10];
};
// One battle frame into the frame buffer: background, controls, mines, tanks,
// projectiles, bushes, hits, the explosion, the status line and the frame rate.
void battle_frame(Refresh& r);
void testhits();
void drawstat();  // round results
void info();      // map information (F3)
void about();

// ---- Settings screens -----------------------------------------------------------
void asetukset();
void drawasetukset();
void maarita(int page);
const char* retkey(int k);
void lisaasetukset();
