// The computer players: tournaments between the levels, and what their thinking costs a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "bots/bot.h"
#include "bots/match.h"
#include "bots/players.h"
#include "flow/random.h"
#include "headless.h"
#include "machine.h"
#include "state.h"

namespace {

// The built game directory, its shipped maps and pictures, with the default settings.
void setup(uint32_t seed) {
  if (chdir(KVOR_GAME_DIR) != 0) std::abort();
  headless::start(seed);
  reset_state();
  set_default_settings();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  MAPS = uint8_t(machine::find_files("maps\\*.map").size());
  srandom15(seed);
}

// 200 rounds of level L + 1 against level L over the shipped maps, sides swapped every
// other round (a grenade bursts a little differently for player 1): how often the
// stronger level wins, with every tank armed with the given weapon.
void BM_tournament(benchmark::State& state) {
  int low = int(state.range(0));
  int weapon = int(state.range(1));
  bots::MatchResult r;
  for (auto _ : state) {
    setup(7);
    for (uint8_t& w : Weapon) w = uint8_t(weapon);
    bots::MatchSetup m;
    m.rounds = 200;
    m.seed = 7;
    m.players = 2;
    m.level[0] = low + 1;
    m.level[1] = low;
    m.swap_sides = true;
    r = bots::play_match(m);
  }
  state.counters["upper_wins"] = r.wins[0];
  state.counters["lower_wins"] = r.wins[1];
  state.counters["draws"] = r.draws;
  state.counters["upper_rate"] = double(r.wins[0]) / r.rounds;
  std::printf("weapon %d, %-8s vs %-8s: %3d wins, %3d losses, %3d draws of %d (%.0f %%)\n", weapon,
              bots::kLevelNames[low + 1], bots::kLevelNames[low], r.wins[0], r.wins[1], r.draws, r.rounds,
              100.0 * r.wins[0] / r.rounds);
}
BENCHMARK(BM_tournament)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Iterations(1)->Unit(benchmark::kSecond);

// Three computers of one level in a three-player battle, each frame's thinking of all
// three timed apart from the frame: median and worst over many rounds. The same rounds
// play three times, and each frame counts at its quickest, so that the worst is the
// thinking's own and not a moment the core went to another process.
void BM_think(benchmark::State& state) {
  int level = int(state.range(0));
  std::vector<double> times;
  size_t mismatched = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < 3; ++pass) {
      setup(3);
      Player3 = 1;
      const uint8_t on[3] = {1, 1, 1}, lv[3] = {uint8_t(level), uint8_t(level), uint8_t(level)};
      using clock = std::chrono::steady_clock;
      size_t n = 0;
      for (int round = 0; round < 28; ++round) {
        bots::players().start(on, lv, 100u + uint32_t(round));
        Randommap = 0;
        Selectedmap = uint8_t(round % std::max<int>(1, MAPS));
        uusipeli();
        for (int f = 0; f < 70 * 60; ++f) {
          auto t0 = clock::now();
          FrameInput in = bots::players().controls();
          auto t1 = clock::now();
          double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
          if (pass == 0)
            times.push_back(us);
          else if (n < times.size())
            times[n] = std::min(times[n], us);
          ++n;
          Timer = 1 + int32_t(int64_t(f) * 182065 / 700860);
          simulate_frame(in);
          int out = (player1.energia <= 0) + (player2.energia <= 0) + (player3.energia <= 0);
          if (out >= 2 && explotion.toiminnassa == 0) break;
        }
      }
      if (n != times.size()) ++mismatched;  // the passes must play the same frames
    }
  }
  if (mismatched) state.SkipWithError("the passes played different rounds");
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2], p99 = times[times.size() * 99 / 100], worst = times.back();
  state.counters["frames"] = double(times.size());
  state.counters["median_us"] = median;
  state.counters["p99_us"] = p99;
  state.counters["worst_us"] = worst;
  std::printf("%-8s x3: median %.1f us, 99th %.1f us, worst %.1f us per frame over %zu frames\n",
              bots::kLevelNames[level], median, p99, worst, times.size());
}
BENCHMARK(BM_think)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
