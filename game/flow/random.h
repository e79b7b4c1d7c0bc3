// The game's random numbers: our own 15-bit generator, the same on every system.
#pragma once

#include <cstdint>

// Seeds the generator from the machine (the time of day, or --seed).
void randomize();
void srandom15(uint32_t seed);
// The generator's next value, 0-32767.
int16_t rand15();
// An integer 0 ... n - 1 as floor(r * n / 32768); random(0) is 0.
int16_t random(int16_t n);
