// The game's random numbers: our own 15-bit generator, the same on every system.
#pragma once

#include <cstdint>

#include "battle/world.h"

// Seeds the generator from the machine (the time of day, or --seed).
void randomize();
void srandom15(uint32_t seed);
// The generator's next value, 0-32767. In the header, as mines and hits draw it every frame.
inline int16_t rand15() {
  world.random_state = world.random_state * 1103515245u + 12345u;
  return int16_t((world.random_state >> 16) & 0x7FFF);
}
// A value r of rand15 scaled to 0 ... n - 1 as floor(r * n / 32768).
inline int16_t scaled(int16_t r, int16_t n) { return int16_t(int32_t(r) * n / 32768); }
// An integer 0 ... n - 1 as floor(r * n / 32768); random(0) is 0.
inline int16_t random(int16_t n) { return scaled(rand15(), n); }
// The next count values of rand15 into out, in order, as count calls would give them and
// leaving the generator where they would; computed several at a time.
void rand15_many(int16_t* out, int count);
