// The one explosion effect: up to 200 particles that fly out, rebound from walls and vanish.
#pragma once

#include <cstdint>

class Explotion {
 public:
  int16_t x[200];
  int16_t y[200];
  uint8_t dir[200];
  uint8_t color[200];
  uint8_t lentomatka;
  uint8_t moveindex[200];
  uint8_t pad_;  // the world is compared and hashed as bytes: no hidden padding
  int16_t pixels;
  int16_t tyyppi;  // 0 tank destroyed, 1 mine, 2 projectile hit
  int16_t toiminnassa;

  void create(int16_t ax, int16_t ay, int16_t t, int16_t type);
  void move();
  void kimmotus(int16_t suunta, int16_t i);
  void draw();
};
