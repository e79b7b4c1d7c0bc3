// One projectile: a single pixel flying through the 24 directions.
#pragma once

#include <cstdint>

class Ammus {
 public:
  int16_t moveindex;
  int16_t tx, ty;  // launch point, then the last rebound
  int16_t x, y;
  int16_t dir;
  uint8_t tyyppi;  // weapon type 0-3; grenade fragments have 0
  uint8_t color;
  uint8_t lennossa;  // 1 in flight, 0 the slot is free
  uint8_t pad0_;     // the world is compared and hashed as bytes: no hidden padding
  int16_t lentomatka;
  uint8_t numero;  // owner 1-3
  uint8_t pad1_;

  // Starts at the centre of a tank standing at (xx, yy); counts the owner's shot.
  void create(int16_t xx, int16_t yy, int16_t d, int16_t t, int16_t n);
  // Bulletspeed steps with the field, range, burst, steering and wall tests; then draws.
  void move();
  void kimmotus(int16_t suunta);
  void draw();
};
