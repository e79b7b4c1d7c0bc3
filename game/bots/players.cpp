// The players of a battle: the key table for people, a Bot for each computer.
#include "bots/players.h"

#include "flow/extra_settings.h"
#include "machine.h"
#include "state.h"

namespace bots {

void Players::start(const uint8_t computer[3], const uint8_t level[3], uint32_t seed) {
  for (int p = 0; p < 3; ++p) {
    on_[p] = computer[p] != 0;
    bot_[p].start(p, level[p], seed);
  }
}

FrameInput Players::controls() {
  // The key table is read only for the people: each read lets the machine run.
  const Tank* tanks[3] = {&player1, &player2, &player3};
  FrameInput in{};
  for (int p = 0; p < 3; ++p) {
    if (on_[p])
      in.controls[p] = bot_[p].think();
    else if (p < 2 || Player3 == 1)
      in.controls[p] = keyboard_controls(*tanks[p]);
  }
  return in;
}

bool Players::all_computers() const { return on_[0] && on_[1] && (Player3 != 1 || on_[2]); }

namespace {
Players the_players;
bool in_game = false;
bool left = false;
}  // namespace

Players& players() { return the_players; }

void begin_game() {
  // Seeded from the program's seed, not from the battle's generator.
  the_players.start(Computer, ComputerLevel, machine::random_seed() ^ 0x5EEDB07u);
  in_game = the_players.any_computer();
  left = false;
  set_control_source(in_game ? &the_players : nullptr);
}

void end_game() {
  in_game = false;
  left = false;
  set_control_source(nullptr);
}

bool demo_game() { return in_game && the_players.all_computers(); }

void leave_demo() { left = true; }

bool demo_left() { return left; }

}  // namespace bots
