// The simulation-only frame: it leaves the world as the drawn frame does, and draws nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "game_support.h"
#include "state.h"

namespace {

// The players' hands for a long battle: our own generator, so that the battle's is left
// to the battle. Each player holds a set of controls for a while, then picks another.
struct Hands {
  uint32_t state = 12345;
  uint8_t held[3] = {0, 0, 0};
  int left[3] = {0, 0, 0};
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  FrameInput frame() {
    FrameInput in{};
    for (int p = 0; p < 3; ++p) {
      if (left[p]-- <= 0) {
        held[p] = uint8_t(next() & controls::kAll) | controls::kFire;
        left[p] = int(next() % 60);
      }
      in.controls[p] = held[p];
    }
    return in;
  }
};

struct Case {
  const char* map;
  uint8_t bulletspeed, kimmotus, suicide;
};

class SimulateTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    test::fresh_world(5);
    previous_ = test::enter_dir(test::enter_game_copy());
    virseg = segment_of(virtscr);
    taustaseg = segment_of(tausta);
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    loadcfg();
  }
  void TearDown() override { test::enter_dir(previous_); }
  std::string previous_;
};

TEST_P(SimulateTest, EveryFrameLeavesTheWorldAsTheDrawnFrameDoes) {
  const Case& c = GetParam();
  MAPS = 14;
  Randommap = 0;
  for (Selectedmap = 0; Selectedmap < MAPS; ++Selectedmap)
    if (nth_mapfile(Selectedmap) == c.map) break;
  ASSERT_LT(Selectedmap, MAPS);
  Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 1, Maxammo = 20, Maxrange = 400;
  Bulletspeed = c.bulletspeed, Kimmotus = c.kimmotus, Suicide = c.suicide;
  Weapon[0] = 0, Weapon[1] = 1, Weapon[2] = 2;
  Energia[0] = Energia[1] = Energia[2] = 60;
  uusipeli();

  auto drawn = std::make_unique<World>();
  auto simulated = std::make_unique<World>();
  std::memcpy(drawn.get(), &world, sizeof(World));
  std::memcpy(simulated.get(), &world, sizeof(World));
  Hands hands;
  std::vector<uint8_t> before(sizeof virtscr);
  int mines_gone = 0;
  for (int f = 0; f < 4000; ++f) {
    FrameInput in = hands.frame();
    // 18.2 ticks in 70 frames, as the game sees them.
    int32_t timer = int32_t(1 + int64_t(f) * 182065 / 700860);

    std::memcpy(&world, drawn.get(), sizeof(World));
    Timer = timer;
    battle_frame(in);
    std::memcpy(drawn.get(), &world, sizeof(World));

    std::memcpy(&world, simulated.get(), sizeof(World));
    Timer = timer;
    std::memcpy(before.data(), virtscr, before.size());  // as the drawn frame left it
    simulate_frame(in);
    ASSERT_EQ(std::memcmp(before.data(), virtscr, before.size()), 0) << "frame " << f << " drew";
    std::memcpy(simulated.get(), &world, sizeof(World));

    ASSERT_EQ(std::memcmp(drawn.get(), simulated.get(), sizeof(World)), 0) << "frame " << f;
    ASSERT_TRUE(frame_draws);
  }
  for (int i = 0; i < MAXMINE; ++i) mines_gone += world.miina[i].kaytossa == 0;
  // The battle had what drawing takes random numbers for: blinking mines, mines going
  // off under the tanks, hits.
  EXPECT_GT(world.Map.mines, 0);
  EXPECT_GT(mines_gone, 0);
  EXPECT_GT(world.player1.osumat + world.player2.osumat + world.player3.osumat, 0);
  EXPECT_GT(world.player2.laukaukset, 20);
}

INSTANTIATE_TEST_SUITE_P(Maps, SimulateTest,
                         ::testing::Values(Case{"miinat.map", 3, 1, 1}, Case{"sokkelo.map", 1, 0, 0},
                                           Case{"metsa.map", 2, 1, 0}));

}  // namespace
