// The map header, bushes and mines of the current battlefield, and the map file's reader
// and writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/wall.h"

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

// The most a map file can give: walls besides the four border walls, bushes, mines.
constexpr int kMapWalls = 35;
constexpr int kMapBushes = 40;
constexpr int kMapMines = 20;

// Reads a map file ("maps\\name.map") into Map, wall[4] onward and pensas. The caller
// has cleared the counts and the entries in use. A file that can't be opened or lacks
// the header changes nothing.
void createmap(const char* path);

// What a map maker should know of a file: what the reader did besides storing what it
// says, and what the checker finds wrong with the map.
struct MapNote {
  enum Kind {
    kLimited,    // a value outside its range, stored at the nearest end
    kNotNumber,  // a value line that is no plain number, read as what atoi makes of it
    kIgnored,    // a line at keyword position that the reader passed over
    kCut,        // a line longer than the reader reads at once: its rest is the next line
    kLineEnd,    // a line that does not end in CR LF
    kNoEnd,      // no END: read to the end of the file or to the line limit
    kMissing,    // fewer WALL or BUSH entries than their count: the rest stay out of use
    // What the map checker finds in the round built on the map:
    kStartTouches,  // a tank that touches a wall at its start point
    kWallOutside,   // a wall that covers nothing of the field inside the border walls
    kWallSwapped,   // a wall whose corners are given right to left or bottom to top
  };
  Kind kind;
  int line;          // 1-based line of the file
  std::string text;  // one line of English
};

// The reader proper, on the bytes of a file: what createmap does once the file is open.
// False, and nothing changed, when the bytes do not begin with the header. With `notes`,
// everything limited, ignored or cut on the way is listed there; what is stored is the same.
bool readmap(std::string_view bytes, std::vector<MapNote>* notes = nullptr);

// As many bytes of a file as the reader can ever take; false when it cannot be opened.
bool loadmapfile(const char* path, std::string* bytes);

// A map as the editor holds it and the writer writes it: the header and the entries,
// in screen coordinates as the reader stores them (rows 25 ... 199).
struct MapData {
  MAP head;  // head.walls and head.bushes count the entries below
  Wall walls[kMapWalls];
  Pensas bushes[kMapBushes];
};

// The map the reader left in Map, wall[4] onward and pensas: the walls in use up to the
// first entry out of use, the bushes in use, with the counts of what was taken.
MapData map_of_world();

// The file of a map, in the format the reader takes and the order the shipped maps have:
// the header, NAME, SURFACE, PLAYER1-3, WALLS and each WALL, BUSHES and each BUSH, MINES,
// END, every line ending in CR LF, rows counted from the top of the field.
std::string writemap(const MapData& m);
