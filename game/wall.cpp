// Walls, their line routine and the background copy of every frame.
#include "wall.h"

#include <cstring>

#include "state.h"
#include "virtual/virtual.h"

void Wall::create(int16_t X, int16_t Y, int16_t X2, int16_t Y2) {
  x = X;
  y = Y;
  x2 = X2;
  y2 = Y2;
  kaytossa = 1;
}

int16_t Wall::edge(int16_t px, int16_t py) const {
  int16_t suunta = 0;
  if (py <= y) suunta = 1;
  if (py >= y2) suunta = 2;
  if (px <= x) suunta = 3;
  if (px >= x2) suunta = 4;
  return suunta;
}

void Wall::draw() {
  // fillrect leaves column x2 and row y2 open; the edges are drawn over it, and the
  // shortened top and right lines spill one pixel on walls one pixel wide or high,
  // kept as the original did.
  fillrect(x, y, x2, y2, 56, taustaseg);
  tline(x, y, int16_t(x2 - 1), y, 70, taustaseg);
  tline(x, y, x, y2, 70, taustaseg);
  tline(x2, y, x2, int16_t(y2 - 1), 34, taustaseg);
  tline(x, y2, x2, y2, 34, taustaseg);
}

void tline(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour, uint16_t where) {
  line(left, top, right, bottom, colour, where);
}

void movetausta() { std::memcpy(surface_memory(virseg), surface_memory(taustaseg), 64000); }
