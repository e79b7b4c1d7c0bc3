// Walls, the line routine that draws them, and the background copy of every frame.
#pragma once

#include <bit>
#include <cstdint>

// An axis-parallel obstacle covering columns x ... x2 and rows y ... y2, both included.
class Wall {
 public:
  uint8_t kaytossa;
  uint8_t pad_;  // the world is compared and hashed as bytes: no hidden padding
  int16_t x, y, x2, y2;

  void create(int16_t X, int16_t Y, int16_t X2, int16_t Y2);
  // Raised look, lit from the top left, drawn into the background buffer.
  void draw();
  // Whether (px, py) lies in the rectangle, both edges included.
  bool contains(int16_t px, int16_t py) const { return !(px < x || px > x2 || py < y || py > y2); }
  // The edge a point inside the wall lies on, for rebounds: 0 none, top 1, bottom 2,
  // left 3, right 4. Later tests override earlier ones, so a corner counts as a side
  // edge and on a wall one pixel high the bottom wins over the top.
  int16_t edge(int16_t px, int16_t py) const {
    int16_t suunta = 0;
    if (py <= y) suunta = 1;
    if (py >= y2) suunta = 2;
    if (px <= x) suunta = 3;
    if (px >= x2) suunta = 4;
    return suunta;
  }
  // Field by field: pad_ holds nothing of the wall.
  bool operator==(const Wall& o) const {
    return kaytossa == o.kaytossa && x == o.x && y == o.y && x2 == o.x2 && y2 == o.y2;
  }
};

// The rebound of a projectile or an explosion particle off edge `suunta` (as edge gives
// it): the direction of the 24 mirrors across the edge and the point steps one pixel
// back out through it; 0 leaves both alone.
template <typename Dir>
void kimmota(int16_t suunta, Dir& dir, int16_t& x, int16_t& y) {
  switch (suunta) {
    case 1:
      dir = Dir(((12 - dir) % 24 + 24) % 24);
      y = int16_t(y - 1);
      break;
    case 2:
      dir = Dir(((12 - dir) % 24 + 24) % 24);
      y = int16_t(y + 1);
      break;
    case 3:
      dir = Dir((24 - dir) % 24);
      x = int16_t(x - 1);
      break;
    case 4:
      dir = Dir((24 - dir) % 24);
      x = int16_t(x + 1);
      break;
    default:
      break;
  }
}

// ---- The wall index --------------------------------------------------------------
// The point tests of projectiles and explosion particles loop over the wall entries
// 0 ... walls of Map + 3 and stop at the first entry not in use. The index is a shortcut
// for that loop: for each 4 x 4 cell of the 320 x 200 field, the entries of the loop
// whose rectangle meets the cell. It gives the same walls in the same order, only faster.
// It is trusted only between wallindex_open and wallindex_close, that is inside one
// battle frame; everywhere else, and for points off the grid, the loop runs plain.

// At the start of a battle frame: rebuilds the index when the wall table or the count of
// map walls differs from the copy it was built from, and trusts it until wallindex_close.
void wallindex_open();
void wallindex_close();
// True unless a test turns the index off to run the plain loops.
extern bool wallindex_on;
// The index unbuilt and turned on, as at program start.
void reset_wallindex();

namespace wallindex_detail {
constexpr int kCell = 4;  // pixels a side
constexpr int kColumns = 320 / kCell, kRows = 200 / kCell;
extern bool current;
extern uint64_t cells[kRows][kColumns];
extern uint64_t rims[kRows][kColumns];
// When the index has at most 256 different sets, each cell's sets by number as well.
extern bool compact;
extern uint8_t cell_set[kRows][kColumns];
extern uint8_t rim_set[kRows][kColumns];
extern uint64_t sets[256];
// Cells whose own and neighbouring cells' sets are all empty, for wallloop and wallrims.
extern bool quiet_cells[kRows][kColumns];
extern bool quiet_rims[kRows][kColumns];
uint64_t plain();
}  // namespace wallindex_detail

// The wall entries the point test of (px, py) visits, as bits in entry order: all of
// 0 ... walls of Map + 3 when the loop runs plain, or, through the index, only those
// of them that stand before the first entry not in use and meet the cell of (px, py).
inline uint64_t wallloop(int16_t px, int16_t py) {
  using namespace wallindex_detail;
  if (current && px >= 0 && px < 320 && py >= 0 && py < 200)
    return compact ? sets[cell_set[py / kCell][px / kCell]] : cells[py / kCell][px / kCell];
  return plain();
}
// Those of wallloop(px, py) whose edges may hold (px, py): for a test that only a rebound
// stops, a wall whose inside covers the whole cell is passed through and changes nothing.
inline uint64_t wallrims(int16_t px, int16_t py) {
  using namespace wallindex_detail;
  if (current && px >= 0 && px < 320 && py >= 0 && py < 200)
    return compact ? sets[rim_set[py / kCell][px / kCell]] : rims[py / kCell][px / kCell];
  return plain();
}
// True when every point within `reach` pixels of (px, py), across and down, gets an empty
// set from wallloop (or with rims, from wallrims): a flight that stays that near meets
// no wall and need not ask point by point.
inline bool walls_quiet(int16_t px, int16_t py, int reach, bool rims) {
  using namespace wallindex_detail;
  if (!current || reach > kCell || px < reach || px > 319 - reach || py < reach || py > 199 - reach)
    return false;
  return rims ? quiet_rims[py / kCell][px / kCell] : quiet_cells[py / kCell][px / kCell];
}

// The next entry of a wallloop set after entry k (-1 for the first), or -1 when none is left.
inline int nextwall(uint64_t set, int k) {
  if (k >= 63) return -1;
  set &= ~uint64_t(0) << (k + 1);
  return set == 0 ? -1 : std::countr_zero(set);
}

void tline(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour, uint16_t where);

// Copies the background buffer into the frame buffer.
void movetausta();
