// The world of a battle: every object a battle reads and writes besides the machine's
// surfaces, gathered in one value that can be copied, compared, hashed and restored.
#pragma once

#include <cstdint>

#include "battle/explotion.h"
#include "battle/map_file.h"
#include "battle/tank.h"
#include "battle/wall.h"

constexpr int MAXWALLS = 40;
constexpr int MAXBUSH = 40;
constexpr int MAXMINE = 20;

// The frame-rate measurement of one game: Timer at the last measurement, frames
// counted since, and the rate as text (empty until the first measurement).
struct Refresh {
  int32_t oldtimer;
  int16_t refresh;
  char reftxt[10];
};

// Plain bytes only, so that a copy, a comparison and a hash may treat it as bytes.
struct World {
  Tank player1, player2, player3;
  Wall wall[MAXWALLS];
  MAP Map;
  Explotion explotion;
  Pensas pensas[MAXBUSH];
  Miina miina[MAXMINE];
  uint8_t bush[400];
  char mapfile[13];
  int16_t kierros;
  int32_t Timer;          // timer ticks as the game sees them; round setup sets it to 1
  uint32_t random_state;  // the game's random generator
  int16_t laser_color;    // the laser's colour counter, never reset between rounds
  Refresh refresh;        // the frame-rate text of the status line
};

extern World world;

// The objects by the names the game uses for them.
inline Tank& player1 = world.player1;
inline Tank& player2 = world.player2;
inline Tank& player3 = world.player3;
inline Wall (&wall)[MAXWALLS] = world.wall;
inline MAP& Map = world.Map;
inline Explotion& explotion = world.explotion;
inline Pensas (&pensas)[MAXBUSH] = world.pensas;
inline Miina (&miina)[MAXMINE] = world.miina;
inline uint8_t (&bush)[400] = world.bush;
inline char (&mapfile)[13] = world.mapfile;
inline int16_t& kierros = world.kierros;
inline int32_t& Timer = world.Timer;

// Every byte of the world back to zero, with the generator at its start value.
void reset_world();
