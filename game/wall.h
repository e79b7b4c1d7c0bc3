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
};

void tline(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour, uint16_t where);

// Copies the background buffer into the frame buffer.
void movetausta();
