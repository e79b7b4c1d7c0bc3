// The players of a battle: people at the keyboard and computers, through the one seam.
#pragma once

#include <cstdint>

#include "battle/controls.h"
#include "bots/bot.h"

namespace bots {

// Each player is the keyboard or a computer of some level.
class Players : public ControlSource {
 public:
  // computer[p] != 0 makes player p a computer of level[p]; the seed starts their own
  // generators, so the same seed gives the same choices.
  void start(const uint8_t computer[3], const uint8_t level[3], uint32_t seed);
  FrameInput controls() override;
  bool computer(int p) const { return on_[p]; }
  // True when every player taking part (player 3 only with Player3) is a computer.
  bool all_computers() const;
  bool any_computer() const { return on_[0] || on_[1] || on_[2]; }

 private:
  bool on_[3] = {false, false, false};
  Bot bot_[3];
};

// The players of the game being played.
Players& players();

// Around a game from the menu: the computers of the settings drive their tanks; after
// it the keyboard has the seam again.
void begin_game();
void end_game();
// A game that only computers play goes on by itself past the results.
bool demo_game();
// Esc on its results: the game ends before the next round is set up.
void leave_demo();
bool demo_left();

}  // namespace bots
