// Walls, the line routine that draws them, and the background copy of every frame.
#pragma once

#include <cstdint>

// An axis-parallel obstacle covering columns x ... x2 and rows y ... y2, both included.
class Wall {
 public:
  uint8_t kaytossa;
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
};

void tline(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour, uint16_t where);

// Copies the background buffer into the frame buffer.
void movetausta();
