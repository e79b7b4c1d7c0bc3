// The explosion effect: particles that fly out one step a frame, rebound and vanish together.
#include "battle/explotion.h"

#include "flow/random.h"
#include "state.h"
#include "virtual/virtual.h"

void Explotion::create(int16_t ax, int16_t ay, int16_t t, int16_t type) {
  tyyppi = type;
  toiminnassa = 1;
  lentomatka = 0;
  // All 200 entries whatever the kind, drawing the random numbers in this order.
  for (int i = 0; i < 200; ++i) {
    if (tyyppi == 0) {
      x[i] = int16_t(ax + random(14) - 7);
      y[i] = int16_t(ay + random(14) - 7);
    } else {
      x[i] = ax;
      y[i] = ay;
    }
    dir[i] = uint8_t(random(24));
    if (t == 0) color[i] = uint8_t(208 + random(6));
    if (t == 1) color[i] = uint8_t(240 + random(6));
    if (t == 2) color[i] = uint8_t(224 + random(6));
    moveindex[i] = 0;
  }
  if (tyyppi == 0) pixels = 150;
  if (tyyppi == 1) pixels = 50;
  if (tyyppi == 2) pixels = 15;
}

void Explotion::move() {
  if ((tyyppi == 0 && lentomatka >= 150) || (tyyppi == 1 && lentomatka >= 30) ||
      (tyyppi == 2 && lentomatka >= 5)) {
    toiminnassa = 0;
    return;
  }
  // Every particle steps before any is tested.
  for (int i = 0; i < pixels; ++i) {
    int16_t d = dir[i];
    step(d, x[i], y[i], moveindex[i]);
  }
  // The projectiles' wall test, but particles always rebound, whatever Kimmotus says.
  for (int16_t i = 0; i < pixels; ++i) {
    uint64_t walls = wallloop(x[i], y[i]);  // the same walls in the same order as 0 ... walls + 3
    for (int k = nextwall(walls, -1); k >= 0; k = nextwall(walls, k)) {
      const Wall& w = wall[k];
      if (w.kaytossa == 0) break;
      if (!w.contains(x[i], y[i])) continue;
      int16_t suunta = w.edge(x[i], y[i]);
      if (suunta > 0) {
        kimmotus(suunta, i);
        break;
      }
    }
  }
  lentomatka = uint8_t(lentomatka + 1);
  draw();
}

void Explotion::kimmotus(int16_t suunta, int16_t i) {
  switch (suunta) {
    case 1:
      dir[i] = uint8_t(((12 - dir[i]) % 24 + 24) % 24);
      y[i] = int16_t(y[i] - 1);
      break;
    case 2:
      dir[i] = uint8_t(((12 - dir[i]) % 24 + 24) % 24);
      y[i] = int16_t(y[i] + 1);
      break;
    case 3:
      dir[i] = uint8_t((24 - dir[i]) % 24);
      x[i] = int16_t(x[i] - 1);
      break;
    case 4:
      dir[i] = uint8_t((24 - dir[i]) % 24);
      x[i] = int16_t(x[i] + 1);
      break;
    default:
      break;
  }
}

// Particles have no field test: one outside the field is written where putpixel's
// 16-bit offset puts it, inside the 65536-byte frame buffer, as on DOS.
void Explotion::draw() {
  if (!frame_draws) return;
  for (int i = 0; i < pixels; ++i) putpixel(x[i], y[i], color[i], virseg);
}
