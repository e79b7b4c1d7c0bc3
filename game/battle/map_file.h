// The map header, bushes and mines of the current battlefield, and the map file reader.
#pragma once

#include <cstdint>

// The header of the current map; one instance, Map.
struct MAP {
  char name[41];    // code page 437, at most 39 characters
  uint8_t surface;  // ground picture 0-2
  int16_t p1x, p1y;
  int16_t p2x, p2y;
  int16_t p3x, p3y;
  uint8_t walls;   // map walls, 0-35, in wall[4] onward
  uint8_t bushes;  // 0-40
  uint8_t mines;   // 0-20
  uint8_t pad_;    // the world is compared and hashed as bytes: no hidden padding
};

struct Pensas {
  int16_t x;
  int16_t y;  // as passed to drawsprite: the bush covers rows y + 1 ... y + 20
  int16_t kaytossa;
};

struct Miina {
  int16_t x;  // top left of the 3 x 3 pattern
  int16_t y;
  int16_t kaytossa;
};

// Reads a map file ("maps\\name.map") into Map, wall[4] onward and pensas. The caller
// has cleared the counts and the entries in use. A file that can't be opened or lacks
// the header changes nothing.
void createmap(const char* path);
