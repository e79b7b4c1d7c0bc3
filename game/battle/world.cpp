// The world of the battle, its start value, and its copy, comparison and hash.
#include "battle/world.h"

#include <cstring>

World world;

void reset_world() {
  std::memset(&world, 0, sizeof world);
  world.random_state = 1;
}

void copy_world(World& to, const World& from) { std::memcpy(&to, &from, sizeof(World)); }

bool same_world(const World& a, const World& b) { return std::memcmp(&a, &b, sizeof(World)) == 0; }

namespace {

constexpr uint64_t kMul[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                              0xD6E8FEB86659FD93ull};

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// Four independent lanes, so the multiplies of neighbouring words overlap; each lane
// rotates before it multiplies, so a word's high bits reach the low ones.
uint64_t hash_bytes64(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t h[4] = {size, ~uint64_t(size), kMul[2], kMul[3]};
  size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int l = 0; l < 4; ++l) {
      uint64_t v = h[l] ^ load64(p + i + 8 * l);
      h[l] = ((v << 29) | (v >> 35)) * kMul[l];
    }
  }
  uint8_t tail[32] = {};
  std::memcpy(tail, p + i, size - i);
  for (int l = 0; l < 4; ++l) {
    uint64_t v = h[l] ^ load64(tail + 8 * l);
    h[l] = ((v << 29) | (v >> 35)) * kMul[l];
  }
  return mix(h[0] ^ mix(h[1] + mix(h[2] ^ mix(h[3]))));
}

uint64_t hash_world(const World& w) { return hash_bytes64(&w, sizeof(World)); }

namespace {
const bool initial_world_set = (reset_world(), true);
}  // namespace
