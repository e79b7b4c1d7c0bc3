// Rounds of computers only, played without drawing: the --match command and tournaments.
#pragma once

#include <cstdint>

namespace bots {

struct MatchResult {
  int rounds = 0;
  int draws = 0;  // rounds with no winner, or still going at the time limit
  int wins[3] = {0, 0, 0};
  int shots[3] = {0, 0, 0};
  int hits[3] = {0, 0, 0};
};

struct MatchSetup {
  int rounds = 10;
  uint32_t seed = 1;
  int players = 2;                 // 2 or 3
  int level[3] = {1, 1, 1};        // of player 1, 2, 3
  bool swap_sides = false;         // every other round players 1 and 2 trade levels
  int max_seconds = 180;           // a round still going then counts as a draw
};

// Plays setup.rounds rounds with the settings as they are, the map of round r being
// the shipped map r in the map order. Wins, shots and hits are those of each level's
// player slot as set up (with swap_sides, counted for the level, not the tank).
MatchResult play_match(const MatchSetup& setup);

// One round from round setup to its end, every player a computer; the frames played.
int play_round(int map_index, int max_frames);

}  // namespace bots
