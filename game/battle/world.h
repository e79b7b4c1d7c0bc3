// The world of a battle: every object a battle reads and writes besides the machine's
// surfaces, gathered in one value that can be copied, compared, hashed and restored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "battle/explotion.h"
#include "battle/map_file.h"
#include "battle/tank.h"
#include "battle/wall.h"

constexpr int MAXWALLS = 40;
constexpr int MAXBUSH = 40;
constexpr int MAXMINE = 20;

// The frame-rate measurement of one game: Timer at the last measurement, frames
// counted since, and the rate as text (empty until the first measurement).
struct Refresh {
  int32_t oldtimer;
  int16_t refresh;
  char reftxt[10];
};

// Plain bytes only, so that a copy, a comparison and a hash may treat it as bytes. What
// would be padding is named, so no byte of it is ever left undefined by an assignment.
struct World {
  Tank player1, player2, player3;
  Wall wall[MAXWALLS];
  MAP Map;
  Explotion explotion;
  Pensas pensas[MAXBUSH];
  Miina miina[MAXMINE];
  uint8_t bush[400];
  char mapfile[13];
  uint8_t pad0_;
  int16_t kierros;
  uint8_t pad1_[2];
  int32_t Timer;          // timer ticks as the game sees them; round setup sets it to 1
  uint32_t random_state;  // the game's random generator
  int16_t laser_color;    // the laser's colour counter, never reset between rounds
  uint8_t pad2_[2];
  Refresh refresh;  // the frame-rate text of the status line
};

// Every byte of the world is a member's: two worlds with equal members are equal bytes.
static_assert(std::has_unique_object_representations_v<World>, "the world has padding");
static_assert(std::is_trivially_copyable_v<World>);

extern World world;

// The objects by the names the game uses for them.
inline Tank& player1 = world.player1;
inline Tank& player2 = world.player2;
inline Tank& player3 = world.player3;
inline Wall (&wall)[MAXWALLS] = world.wall;
inline MAP& Map = world.Map;
inline Explotion& explotion = world.explotion;
inline Pensas (&pensas)[MAXBUSH] = world.pensas;
inline Miina (&miina)[MAXMINE] = world.miina;
inline uint8_t (&bush)[400] = world.bush;
inline char (&mapfile)[13] = world.mapfile;
inline int16_t& kierros = world.kierros;
inline int32_t& Timer = world.Timer;

// Every byte of the world back to zero, with the generator at its start value.
void reset_world();

// A copy of a world, taken and put back as bytes (a memcpy, some 53 KB).
void copy_world(World& to, const World& from);
// Whether two worlds are the same, byte for byte.
bool same_world(const World& a, const World& b);
// A 64-bit hash of every byte of a world, for replays and rollback checks. Not a
// cryptographic hash: equal worlds give equal hashes, different ones almost surely not.
uint64_t hash_world(const World& w);
// The same hash over any bytes; `size` need not be a multiple of 8. Vector instructions
// where the processor has them (AVX2, else SSE2 on x86-64).
uint64_t hash_bytes64(const void* data, size_t size);
// Tests: the same values by a path of one's choosing (SSE2 falls back to the portable
// loop off x86-64).
enum class HashPath { kPortable, kSse2, kBest };
uint64_t hash_bytes64_by(HashPath path, const void* data, size_t size);
