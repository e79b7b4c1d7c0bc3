// Round setup: the map choice, the background, the tanks, the projectiles and the mines.
#pragma once

#include <cstdint>
#include <string>

void uusipeli();

// The round's background from the world alone: the ground picture, the status-line
// pictures, the walls and the bushes. Round setup draws it once the world is set up; a
// world restored from a copy draws it again to show the same frames. Reads no random
// numbers; the palette is loaded apart.
void drawtausta();

// The name of map file `index` in the order of the map search ("" with no map file). The
// search keeps the last name found when it runs out, so an index beyond the last file
// gives the last file.
std::string nth_mapfile(int16_t index);
