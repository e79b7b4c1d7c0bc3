// The game's operations, module by module.
#pragma once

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
// One battle frame into the frame buffer: background, controls, mines, tanks,
// projectiles, bushes, hits, the explosion and the status line. Called by peli.
void battle_frame();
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
