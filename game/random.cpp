// The game's random numbers: a 15-bit linear congruential generator of our own.
#include "random.h"

#include "machine.h"

namespace {
uint32_t state = 1;
}  // namespace

void srandom15(uint32_t seed) { state = seed; }

void randomize() { srandom15(machine::random_seed()); }

int16_t rand15() {
  state = state * 1103515245u + 12345u;
  return int16_t((state >> 16) & 0x7FFF);
}

int16_t random(int16_t n) { return int16_t(int32_t(rand15()) * n / 32768); }
