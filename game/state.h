// The program-wide state: settings, per-player settings and the world of the current round.
#pragma once

#include <cstdint>

#include "explotion.h"
#include "map.h"
#include "tank.h"
#include "virtual/graphics.h"
#include "wall.h"

constexpr int MAXWALLS = 40;
constexpr int MAXBUSH = 40;
constexpr int MAXMINE = 20;

// ---- Settings (kept in kvor.cfg, except MAPS) ------------------------------------
extern uint8_t Playmode;     // 0 endless, 1 Rounds rounds
extern uint8_t Rounds;       // 1-50
extern uint8_t MAPS;         // map files found at start-up; 8-bit, so 256 files count 0
extern uint8_t Selectedmap;  // index in the order of the map search
extern uint8_t Randommap;
extern uint8_t Fastbullets;
extern uint8_t Bulletspeed;  // projectile steps per frame, 1-3
extern uint8_t Player3;
extern uint8_t Showrefresh;
extern uint8_t Waitretrace;
extern uint8_t SaveSettings;
extern uint8_t Maxammo;   // 1-50
extern int16_t Maxrange;  // 50-1000
extern uint8_t Kimmotus;
extern uint8_t Suicide;
extern uint8_t Usemine;
extern uint8_t Usebush;

// ---- Per-player settings, index 0 for player 1 -----------------------------------
extern int16_t Energia[3];
extern uint8_t Tanktype[3];
extern uint8_t Weapon[3];
extern int16_t up[3], dn[3], lf[3], rg[3], tr[3], sh[3];

// ---- World ------------------------------------------------------------------------
extern Tank player1, player2, player3;
extern Wall wall[MAXWALLS];
extern MAP Map;
extern Explotion explotion;
extern Pensas pensas[MAXBUSH];
extern Miina miina[MAXMINE];
extern uint8_t bush[400];
extern uint8_t palette[768];
extern Surface virtscr;  // the frame buffer
extern Surface tausta;   // the background; holds the title picture before the menu
extern uint16_t virseg;
extern uint16_t taustaseg;
extern char mapfile[13];
extern int16_t kierros;
extern int32_t Timer;
extern const int16_t move1[12];
extern const int16_t move2[10];

// The tank of player number 1-3.
Tank& tank_of(int numero);

// Puts every object back to its start value, as at program start. For tests.
void reset_state();
