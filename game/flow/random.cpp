// The game's random numbers: a 15-bit linear congruential generator of our own, whose
// state lives in the world so that a copy of the world carries it.
#include "flow/random.h"

#include "battle/world.h"
#include "machine.h"

void srandom15(uint32_t seed) { world.random_state = seed; }

void randomize() { srandom15(machine::random_seed()); }
