// The explosion effect: particles that fly out one step a frame, rebound and vanish together.
#include "battle/explotion.h"

#include "flow/random.h"
#include "state.h"
#include "virtual/virtual.h"

void Explotion::create(int16_t ax, int16_t ay, int16_t t, int16_t type) {
  tyyppi = type;
  toiminnassa = 1;
  lentomatka = 0;
  // All 200 entries whatever the kind, drawing the random numbers in this order: x and y
  // for kind 0, the direction, the colour for colour sets 0-2. Drawn all at once.
  int per = (tyyppi == 0 ? 2 : 0) + 1 + (t >= 0 && t <= 2 ? 1 : 0);
  int16_t r[200 * 4];
  rand15_many(r, 200 * per);
  const int16_t* next = r;
  for (int i = 0; i < 200; ++i) {
    if (tyyppi == 0) {
      x[i] = int16_t(ax + scaled(next[0], 14) - 7);
      y[i] = int16_t(ay + scaled(next[1], 14) - 7);
      next += 2;
    } else {
      x[i] = ax;
      y[i] = ay;
    }
    dir[i] = uint8_t(scaled(*next++, 24));
    if (t == 0) color[i] = uint8_t(208 + scaled(*next++, 6));
    if (t == 1) color[i] = uint8_t(240 + scaled(*next++, 6));
    if (t == 2) color[i] = uint8_t(224 + scaled(*next++, 6));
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
    // The walls of 0 ... walls + 3 whose edges may hold the point, in the same order.
    uint64_t walls = wallrims(x[i], y[i]);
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

void Explotion::kimmotus(int16_t suunta, int16_t i) { kimmota(suunta, dir[i], x[i], y[i]); }

// Particles have no field test: one outside the field is written where putpixel's
// 16-bit offset puts it, inside the 65536-byte frame buffer, as on DOS.
void Explotion::draw() {
  for (int i = 0; i < pixels; ++i) putpixel(x[i], y[i], color[i], virseg);
}
