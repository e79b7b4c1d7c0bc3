// Rounds of computers only: round setup, simulated frames on a virtual clock, the round's end.
#include "bots/match.h"

#include <algorithm>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "bots/players.h"
#include "state.h"

namespace bots {

namespace {

// Ticks of the timer clock in the first f frames of a round, at 70.086 frames and
// 18.2065 ticks a second.
int32_t ticks_at(int64_t f) { return int32_t(f * 182065 / 700860); }

bool round_over() {
  int16_t kuolleita = 0;
  if (player1.energia <= 0) kuolleita += 1;
  if (player2.energia <= 0) kuolleita += 1;
  if (Player3 == 1 && player3.energia <= 0) kuolleita += 1;
  return explotion.toiminnassa == 0 && ((Player3 == 1 && kuolleita >= 2) || (Player3 != 1 && kuolleita >= 1));
}

}  // namespace

int play_round(int map_index, int max_frames) {
  Randommap = 0;
  Selectedmap = uint8_t(map_index);
  uusipeli();
  int f = 0;
  while (f < max_frames) {
    FrameInput in = control_source().controls();
    Timer = 1 + ticks_at(f);
    simulate_frame(in);
    ++f;
    if (round_over()) break;
  }
  return f;
}

MatchResult play_match(const MatchSetup& setup) {
  MatchResult r;
  Player3 = setup.players == 3 ? 1 : 0;
  const uint8_t computer[3] = {1, 1, uint8_t(setup.players == 3 ? 1 : 0)};
  int maps = std::max<int>(1, MAPS);
  for (int round = 0; round < setup.rounds; ++round) {
    bool swapped = setup.swap_sides && (round & 1);
    uint8_t level[3] = {uint8_t(setup.level[0]), uint8_t(setup.level[1]), uint8_t(setup.level[2])};
    if (swapped) std::swap(level[0], level[1]);
    // Fresh computers for every round, so that a round depends on its seed alone.
    players().start(computer, level, setup.seed * 7919u + uint32_t(round));
    set_control_source(&players());
    int frames = play_round(round % maps, setup.max_seconds * 70);
    set_control_source(nullptr);
    Tank* tanks[3] = {&player1, &player2, &player3};
    int winner = -1, alive = 0;
    for (int p = 0; p < setup.players; ++p)
      if (tanks[p]->energia > 0) ++alive, winner = p;
    bool decided = round_over() && alive == 1 && frames <= setup.max_seconds * 70;
    for (int p = 0; p < setup.players; ++p) {
      int slot = swapped && p < 2 ? 1 - p : p;
      r.shots[slot] += tanks[p]->laukaukset;
      r.hits[slot] += tanks[p]->osumat;
      if (decided && winner == p) {
        r.wins[slot] += 1;
        tanks[p]->voitot = uint8_t(tanks[p]->voitot + 1);
      }
    }
    if (!decided) r.draws += 1;
    r.rounds += 1;
  }
  return r;
}

}  // namespace bots
