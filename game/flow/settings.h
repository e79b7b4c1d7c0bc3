// The settings: what kvor.cfg keeps, edited on the settings screens, read by the battle.
#pragma once

#include <cstdint>

// ---- Game settings ---------------------------------------------------------------
extern uint8_t Playmode;     // 0 endless, 1 Rounds rounds
extern uint8_t Rounds;       // 1-50
extern uint8_t MAPS;         // map files found at start-up (not kept); 8-bit, so 256 files count 0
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

// The settings without kvor.cfg (SaveSettings, which has no default, is left alone).
void set_default_settings();
// The values before kvor.cfg is read: all zero but the players' energy and tank types.
void reset_settings();
