// For map makers: the rules a map must keep, the map checker and the battlefield preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/map_file.h"

// The playing field inside the four border walls.
constexpr int16_t kFieldLeft = 3, kFieldTop = 28, kFieldRight = 316, kFieldBottom = 196;

// A wall the reader can store (columns 0-319, rows 25-199, corners in order) that covers
// some of the playing field, rather than lying in the border walls alone.
bool wall_in_field(const Wall& w);

// A file name the game finds and DOS could hold: 1-8 of a-z, 0-9 and _, then ".map".
bool mapfile_name_ok(const std::string& name);

// Builds the round on the map file `bytes` as round setup does (with the settings as
// they stand and the generator as it stands) and lists what its start points and walls
// get wrong: a tank that touches a wall where it starts, a wall outside the field, a
// wall whose corners are swapped. `file` names it on the map info screen.
std::vector<MapNote> round_problems(const std::string& bytes, const std::string& file);

// Whether tank k (0-2) of the round just set up touches a wall at its start point.
bool start_touches_wall(int k);

// kvor --check-map FILE...: for each file what the reader makes of it and a warning for
// everything it limited or ignored and every rule the map breaks, on stdout. Returns
// the exit status: 1 when some file is not a map, else 0.
int check_maps(const std::vector<std::string>& files);

// kvor --render-map FILE OUT.png: the battlefield as the first frame of a round on the
// map shows it, with the mines the generator at `seed` scatters, as an indexed PNG.
// Returns the exit status: 1 when the file is not a map or the picture cannot be written.
int render_map(const std::string& file, const std::string& out, uint32_t seed);

// The first frame of a round on `bytes`, the generator seeded with `seed`, into the
// frame buffer; false when the bytes are not a map. The palette is in `palette`. The
// tanks whose bits are set in `hidden` (bit k for tank k) are left out of the frame.
bool render_first_frame(const std::string& bytes, const std::string& file, uint32_t seed, int hidden = 0);

// Code page 437 text as UTF-8, for the console.
std::string cp437_to_utf8(const std::string& text);
