// Round setup: the map choice, the background, the tanks, the projectiles and the mines.
#pragma once

#include <cstdint>
#include <string>

void uusipeli();

// While set, every round setup reads these map file bytes instead of choosing a file,
// and the map info shows `file` as the map's file: the editor's test play and preview,
// the map checker. clear_round_map() returns to the chosen files.
void set_round_map(const std::string& bytes, const std::string& file);
void clear_round_map();
// The round's background from the world alone: the ground picture, the status-line
// pictures, the walls and the bushes. Round setup draws it once the world is set up; a
// world restored from a copy draws it again to show the same frames. Reads no random
// numbers; the palette is loaded apart.
void drawtausta();

// The name of map file `index` in the order of the map search ("" with no map file). The
// search keeps the last name found when it runs out, so an index beyond the last file
// gives the last file.
std::string nth_mapfile(int16_t index);
