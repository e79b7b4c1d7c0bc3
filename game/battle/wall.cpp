// Walls, their line routine and the background copy of every frame.
#include "battle/wall.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

namespace {

constexpr int kCell = 8;  // pixels a side
constexpr int kColumns = 320 / kCell, kRows = 200 / kCell;

struct WallIndex {
  bool built = false;
  bool current = false;
  Wall table[MAXWALLS];  // the wall table the index was built from
  uint8_t walls = 0;     // and its count of map walls
  uint64_t cells[kRows][kColumns];
};
WallIndex wallindex;

// The entries of the plain loop: 0 ... walls + 3, bounded by the table.
int loopend() { return std::min(Map.walls + 3, MAXWALLS - 1); }

void buildindex() {
  std::copy(std::begin(wall), std::end(wall), wallindex.table);
  wallindex.walls = Map.walls;
  std::memset(wallindex.cells, 0, sizeof wallindex.cells);
  for (int k = 0; k <= loopend(); ++k) {
    const Wall& w = wall[k];
    if (w.kaytossa == 0) break;  // the loop stops here, so later entries are never met
    int x1 = std::max<int>(w.x, 0), x2 = std::min<int>(w.x2, 319);
    int y1 = std::max<int>(w.y, 0), y2 = std::min<int>(w.y2, 199);
    if (x1 > x2 || y1 > y2) continue;  // nothing of it on the grid
    for (int cy = y1 / kCell; cy <= y2 / kCell; ++cy)
      for (int cx = x1 / kCell; cx <= x2 / kCell; ++cx) wallindex.cells[cy][cx] |= uint64_t(1) << k;
  }
  wallindex.built = true;
}

}  // namespace

bool wallindex_on = true;

void reset_wallindex() {
  wallindex = WallIndex{};
  wallindex_on = true;
}

void wallindex_open() {
  if (!wallindex_on) return;
  if (!wallindex.built || wallindex.walls != Map.walls ||
      !std::equal(std::begin(wall), std::end(wall), wallindex.table))
    buildindex();
  wallindex.current = true;
}

void wallindex_close() { wallindex.current = false; }

uint64_t wallloop(int16_t px, int16_t py) {
  if (wallindex.current && px >= 0 && px < 320 && py >= 0 && py < 200)
    return wallindex.cells[py / kCell][px / kCell];
  int end = loopend();
  return end < 0 ? 0 : ~uint64_t(0) >> (63 - end);
}
