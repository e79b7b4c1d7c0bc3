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

namespace wallindex_detail {
bool current = false;
uint64_t cells[kRows][kColumns];
uint64_t rims[kRows][kColumns];
bool compact = false;
uint8_t cell_set[kRows][kColumns];
uint8_t rim_set[kRows][kColumns];
uint64_t sets[256];
bool quiet_cells[kRows][kColumns];
bool quiet_rims[kRows][kColumns];
}  // namespace wallindex_detail

namespace {

using namespace wallindex_detail;

struct WallIndex {
  bool built = false;
  Wall table[MAXWALLS];  // the wall table the index was built from
  uint8_t walls = 0;     // and its count of map walls
};
WallIndex wallindex;

// The entries of the plain loop: 0 ... walls + 3, bounded by the table.
int loopend() { return std::min(Map.walls + 3, MAXWALLS - 1); }

void buildindex() {
  std::copy(std::begin(wall), std::end(wall), wallindex.table);
  wallindex.walls = Map.walls;
  std::memset(cells, 0, sizeof cells);
  std::memset(rims, 0, sizeof rims);
  for (int k = 0; k <= loopend(); ++k) {
    const Wall& w = wall[k];
    if (w.kaytossa == 0) break;  // the loop stops here, so later entries are never met
    int x1 = std::max<int>(w.x, 0), x2 = std::min<int>(w.x2, 319);
    int y1 = std::max<int>(w.y, 0), y2 = std::min<int>(w.y2, 199);
    if (x1 > x2 || y1 > y2) continue;  // nothing of it on the grid
    uint64_t bit = uint64_t(1) << k;
    for (int cy = y1 / kCell; cy <= y2 / kCell; ++cy)
      for (int cx = x1 / kCell; cx <= x2 / kCell; ++cx) {
        cells[cy][cx] |= bit;
        // A cell wholly inside the wall, off its edges, has no point a rebound starts at.
        int left = cx * kCell, top = cy * kCell;
        bool inside = left > w.x && left + kCell - 1 < w.x2 && top > w.y && top + kCell - 1 < w.y2;
        if (!inside) rims[cy][cx] |= bit;
      }
  }
  // The same sets by number: a map has few different ones, and 4000 bytes and a
  // few sets stay in the cache through a frame where the 32000-byte tables would not.
  int count = 0;
  auto number = [&count](uint64_t set) -> int {
    for (int n = 0; n < count; ++n)
      if (sets[n] == set) return n;
    if (count == 256) return -1;
    sets[count] = set;
    return count++;
  };
  compact = true;
  for (int cy = 0; cy < kRows && compact; ++cy)
    for (int cx = 0; cx < kColumns && compact; ++cx) {
      int c = number(cells[cy][cx]), r = number(rims[cy][cx]);
      if (c < 0 || r < 0) compact = false;
      cell_set[cy][cx] = uint8_t(c), rim_set[cy][cx] = uint8_t(r);
    }
  for (int cy = 0; cy < kRows; ++cy)
    for (int cx = 0; cx < kColumns; ++cx) {
      uint64_t near_cells = 0, near_rims = 0;
      for (int ny = std::max(cy - 1, 0); ny <= std::min(cy + 1, kRows - 1); ++ny)
        for (int nx = std::max(cx - 1, 0); nx <= std::min(cx + 1, kColumns - 1); ++nx)
          near_cells |= cells[ny][nx], near_rims |= rims[ny][nx];
      quiet_cells[cy][cx] = near_cells == 0;
      quiet_rims[cy][cx] = near_rims == 0;
    }
  wallindex.built = true;
}

}  // namespace

uint64_t wallindex_detail::plain() {
  int end = loopend();
  return end < 0 ? 0 : ~uint64_t(0) >> (63 - end);
}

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
  current = true;
}

void wallindex_close() { current = false; }
