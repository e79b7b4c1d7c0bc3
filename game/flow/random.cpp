// The game's random numbers: a 15-bit linear congruential generator of our own, whose
// state lives in the world so that a copy of the world carries it.
#include "flow/random.h"

#include "battle/world.h"
#include "machine.h"

void srandom15(uint32_t seed) { world.random_state = seed; }

void randomize() { srandom15(machine::random_seed()); }

int16_t rand15() {
  world.random_state = world.random_state * 1103515245u + 12345u;
  return int16_t((world.random_state >> 16) & 0x7FFF);
}

int16_t random(int16_t n) { return int16_t(int32_t(rand15()) * n / 32768); }
