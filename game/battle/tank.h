// One player's tank: pictures, position, controls, timing gates, weapon and statistics.
#pragma once

#include <cstdint>

#include "battle/ammus.h"

constexpr int MAXAMMO = 50;

// The step patterns of the minor axis.
extern const int16_t move1[12];
extern const int16_t move2[10];

class Tank {
 public:
  int16_t moveindex;
  uint8_t pad0_[2];  // the world is compared and hashed as bytes: no hidden padding
  int32_t movetimer;
  int32_t turntimer;  // shared by hull and cannon turns
  int32_t shottimer;
  uint8_t turnspeed;
  uint8_t speed;
  uint8_t shotspeed;
  uint8_t pad1_;
  int16_t FORW, BACKW, TLEFT, TRIGHT, TCANNON, SHOOT;
  uint8_t tank[24][400];    // hull pictures, bottom row first
  uint8_t cannon[24][256];  // cannon pictures, bottom row first
  int16_t tankDir;
  int16_t canDir;
  int16_t x;
  int16_t y;  // as passed to drawsprite: the hull covers rows y + 1 ... y + 20
  uint8_t ase;
  uint8_t pad2_;
  Ammus ammus[MAXAMMO];
  uint8_t maxammo;
  uint8_t pad3_;
  int16_t energia;
  uint8_t numero;
  uint8_t voitot;
  int16_t osumat;
  int16_t laukaukset;

  void create(int16_t X, int16_t Y, int16_t type);
  void setkeys(int16_t f, int16_t b, int16_t l, int16_t r, int16_t c, int16_t s);
  // One frame's controls (bits of battle/controls.h): drive, turn and shoot.
  void getkeys(uint8_t held);
  void turn(int16_t d);
  void turnCannon(int16_t d);
  void moveForw();
  void moveBack();
  void shoot();
  void draw();
};

// Whether the collision mask of tank t's current hull picture touches a wall in use: the
// test that refuses a turn or a step. The map checker and the editor ask it of start points.
bool touches_wall(const Tank& t);

// One step in direction dir by the direction step table, advancing the pattern counter
// that the direction names. Shared by tanks, projectiles and explosion particles.
void step(int16_t dir, int16_t& x, int16_t& y, int16_t& moveindex);
void step(int16_t dir, int16_t& x, int16_t& y, uint8_t& moveindex);
