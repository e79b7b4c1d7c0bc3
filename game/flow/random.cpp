// The game's random numbers: a 15-bit linear congruential generator of our own, whose
// state lives in the world so that a copy of the world carries it.
#include "flow/random.h"

#include "battle/world.h"
#include "machine.h"

void srandom15(uint32_t seed) { world.random_state = seed; }

void randomize() { srandom15(machine::random_seed()); }

namespace {

constexpr uint32_t kMultiplier = 1103515245u, kIncrement = 12345u;
constexpr int kLanes = 8;

// Jumps ahead: state after j steps from s is a[j] * s + c[j] (mod 2^32), j = 1 ... kLanes.
struct Jumps {
  uint32_t a[kLanes + 1], c[kLanes + 1];
  constexpr Jumps() : a{}, c{} {
    a[0] = 1, c[0] = 0;
    for (int j = 1; j <= kLanes; ++j) {
      a[j] = a[j - 1] * kMultiplier;
      c[j] = c[j - 1] * kMultiplier + kIncrement;
    }
  }
};
constexpr Jumps kJumps;

}  // namespace

void rand15_many(int16_t* out, int count) {
  uint32_t s = world.random_state;
  int i = 0;
  // The lanes do not wait on each other: one chain step per kLanes values.
  for (; i + kLanes <= count; i += kLanes) {
    for (int j = 0; j < kLanes; ++j)
      out[i + j] = int16_t(((kJumps.a[j + 1] * s + kJumps.c[j + 1]) >> 16) & 0x7FFF);
    s = kJumps.a[kLanes] * s + kJumps.c[kLanes];
  }
  world.random_state = s;
  for (; i < count; ++i) out[i] = rand15();
}
