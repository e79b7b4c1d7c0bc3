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
  int16_t edge(int16_t px, int16_t py) const;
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
// for that loop: for each 8 x 8 cell of the 320 x 200 field, the entries of the loop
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

// The wall entries the point test of (px, py) visits, as bits in entry order: all of
// 0 ... walls of Map + 3 when the loop runs plain, or, through the index, only those
// of them that stand before the first entry not in use and meet the cell of (px, py).
uint64_t wallloop(int16_t px, int16_t py);
// The next entry of a wallloop set after entry k (-1 for the first), or -1 when none is left.
inline int nextwall(uint64_t set, int k) {
  if (k >= 63) return -1;
  set &= ~uint64_t(0) << (k + 1);
  return set == 0 ? -1 : std::countr_zero(set);
}

void tline(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour, uint16_t where);

// Copies the background buffer into the frame buffer.
void movetausta();
