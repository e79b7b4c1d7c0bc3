// Round setup: the map choice, the background, the tanks, the projectiles and the mines.
#pragma once

#include <cstdint>
#include <string>

void uusipeli();

// The name of map file `index` in the order of the map search ("" with no map file). The
// search keeps the last name found when it runs out, so an index beyond the last file
// gives the last file.
std::string nth_mapfile(int16_t index);
