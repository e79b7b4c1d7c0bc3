// The world of the battle and its start value.
#include "battle/world.h"

#include <cstring>

World world;

void reset_world() {
  std::memset(&world, 0, sizeof world);
  world.random_state = 1;
}

namespace {
const bool initial_world_set = (reset_world(), true);
}  // namespace
