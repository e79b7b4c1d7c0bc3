// The computer players on the shipped maps: they find and destroy, the levels rank, they keep
// clear of walls and mines, and a battle with them is a function of its seed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "bots/bot.h"
#include "bots/match.h"
#include "bots/players.h"
#include "flow/config.h"
#include "flow/random.h"
#include "game_support.h"
#include "machine.h"
#include "state.h"

namespace {

// Computers for some players; the others press nothing.
class Drivers : public ControlSource {
 public:
  Drivers(std::array<int, 3> levels, uint32_t seed) : levels_(levels) {
    for (int p = 0; p < 3; ++p)
      if (levels_[p] >= 0) bot_[p].start(p, levels_[p], seed);
  }
  FrameInput controls() override {
    FrameInput in{};
    for (int p = 0; p < 3; ++p)
      if (levels_[p] >= 0) in.controls[p] = bot_[p].think();
    return in;
  }
  bool computer(int p) const { return levels_[p] >= 0; }

 private:
  std::array<int, 3> levels_;
  bots::Bot bot_[3];
};

int32_t ticks_at(int f) { return int32_t(int64_t(f) * 182065 / 700860); }

Tank& tank(int p) { return p == 0 ? player1 : p == 1 ? player2 : player3; }

class BotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world(9);
    dir_ = test::enter_game_copy();
    previous_ = test::enter_dir(dir_);
    virseg = segment_of(virtscr);
    taustaseg = segment_of(tausta);
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    loadcfg();  // no kvor.cfg in the copy: the defaults
    MAPS = uint8_t(machine::find_files("maps\\*.map").size());
    srandom15(9);
  }
  void TearDown() override {
    set_control_source(nullptr);
    test::enter_dir(previous_);
  }

  // Sets up round `map` and plays it with `source` for at most `frames` frames, calling
  // `watch` before and after each frame; the frames played.
  template <typename Watch>
  int play(int map, ControlSource& source, int frames, Watch watch) {
    Randommap = 0;
    Selectedmap = uint8_t(map);
    uusipeli();
    for (int f = 0; f < frames; ++f) {
      FrameInput in = source.controls();
      Timer = 1 + ticks_at(f);
      watch(in, true);
      simulate_frame(in);
      watch(in, false);
      int out = (player1.energia <= 0) + (player2.energia <= 0) + (Player3 == 1 && player3.energia <= 0);
      if (explotion.toiminnassa == 0 && out >= (Player3 == 1 ? 2 : 1)) return f + 1;
    }
    return frames;
  }

  std::string dir_, previous_;
};

TEST_F(BotsTest, TheEasiestFindsAndDestroysAStillTankOnEveryMap) {
  ASSERT_EQ(MAPS, 14);
  Player3 = 0;
  for (int map = 0; map < MAPS; ++map) {
    Drivers d({0, -1, -1}, 5);
    int frames = play(map, d, 60 * 70, [](const FrameInput&, bool) {});
    EXPECT_EQ(player2.energia, 0) << nth_mapfile(int16_t(map)) << ": still " << player2.energia << " after " << frames
                                  << " frames";
    EXPECT_GT(player1.energia, 0) << nth_mapfile(int16_t(map));
  }
}

TEST_F(BotsTest, EachLevelBeatsTheLevelBelowMostRounds) {
  // Short rounds on the first shipped maps, sides swapped every other round; the
  // benchmark plays 200 full rounds.
  Energia[0] = Energia[1] = 25;
  for (int low = 0; low < bots::kLevels - 1; ++low) {
    srandom15(21);  // each pair's match from its own seed, not from what the last one left
    bots::MatchSetup m;
    m.rounds = 12;
    m.seed = 21;
    m.level[0] = low + 1;
    m.level[1] = low;
    m.swap_sides = true;
    m.max_seconds = 120;
    bots::MatchResult r = bots::play_match(m);
    EXPECT_GE(r.wins[0] * 10, r.rounds * 7) << bots::kLevelNames[low + 1] << " against " << bots::kLevelNames[low]
                                            << ": " << r.wins[0] << " wins, " << r.wins[1] << " losses of "
                                            << r.rounds;
  }
}

TEST_F(BotsTest, NoComputerDrivesIntoAWallOrAMineItSees) {
  Player3 = 1;
  Energia[0] = Energia[1] = Energia[2] = 30;
  Usemine = 1;
  int steps = 0, blocked = 0, mined = 0;
  for (int map = 0; map < MAPS; ++map) {
    Drivers d({0, 2, 3}, uint32_t(40 + map));
    int16_t x[3], y[3];
    int32_t gate[3];
    bool alive[3];
    bool under[3][MAXMINE];
    Miina before[MAXMINE];
    play(map, d, 8 * 70, [&](const FrameInput& in, bool ahead) {
      if (ahead) {
        std::memcpy(before, miina, sizeof before);
        for (int p = 0; p < 3; ++p) {
          Tank& t = tank(p);
          x[p] = t.x, y[p] = t.y, gate[p] = t.movetimer, alive[p] = t.energia > 0;
          for (int i = 0; i < MAXMINE; ++i)
            under[p][i] = t.x + 3 < miina[i].x && miina[i].x < t.x + 17 && t.y + 3 < miina[i].y && miina[i].y < t.y + 17;
        }
        return;
      }
      for (int p = 0; p < 3; ++p) {
        if (!alive[p]) continue;
        Tank& t = tank(p);
        uint8_t move = in.controls[p] & (controls::kForward | controls::kBack);
        bool passed = t.movetimer != gate[p];  // the step's tick came, so it was tried
        if (move != 0 && passed) {
          ++steps;
          // A step always moves; one that leaves the tank where it was met a wall.
          if (t.x == x[p] && t.y == y[p]) {
            ++blocked;
            ADD_FAILURE() << nth_mapfile(int16_t(map)) << ": player " << p + 1 << " drove into a wall at " << x[p]
                          << "," << y[p];
          }
        }
        for (int i = 0; i < Map.mines; ++i)
          if (before[i].kaytossa != 0 && miina[i].kaytossa == 0 && !under[p][i] && t.x + 3 < miina[i].x &&
              miina[i].x < t.x + 17 && t.y + 3 < miina[i].y && miina[i].y < t.y + 17) {
            ++mined;
            ADD_FAILURE() << nth_mapfile(int16_t(map)) << ": player " << p + 1 << " drove onto a mine";
          }
      }
    });
    if (blocked + mined > 5) break;
  }
  EXPECT_GT(steps, 500);  // they did drive
}

// A grenade bursts into its owner's free slots: let go while the last burst's fragments
// still fly, it bursts into a few. Out of direct reach the computer waits for the slots;
// within it, the grenade hits before it bursts and goes at once.
TEST_F(BotsTest, AGrenadeWaitsForFreeSlotsUnlessItHitsBeforeItBursts) {
  Player3 = 0;
  Weapon[0] = Weapon[1] = 1;
  struct Case {
    int16_t target_x;
    bool slots_taken;
    bool fires;
  };
  const Case cases[] = {{250, true, false}, {250, false, true}, {140, true, true}};
  for (const Case& c : cases) {
    Randommap = 0;
    Selectedmap = 1;  // an open field
    uusipeli();
    player1.x = 40, player1.y = 100;
    player2.x = c.target_x, player2.y = 100;
    Drivers d({2, -1, -1}, 4);
    int16_t shots = player1.laukaukset;
    for (int f = 0; f < 5 * 70; ++f) {
      // Fragments of an earlier burst, far from both tanks, leaving the field.
      for (int i = 1; c.slots_taken && i <= 11; ++i) {
        Ammus& a = player1.ammus[i];
        if (a.lennossa != 0) continue;
        a.lennossa = 1, a.tyyppi = 0, a.numero = 1, a.x = 300, a.y = 195, a.dir = 12, a.lentomatka = 0;
      }
      FrameInput in = d.controls();
      Timer = 1 + ticks_at(f);
      simulate_frame(in);
    }
    EXPECT_EQ(player1.laukaukset > shots, c.fires)
        << "target at " << c.target_x << (c.slots_taken ? ", slots taken" : ", slots free") << ": "
        << player1.laukaukset - shots << " shots, tank at " << player1.x << "," << player1.y;
  }
}

TEST_F(BotsTest, TheSameSeedPlaysTheSameMatch) {
  Energia[0] = Energia[1] = Energia[2] = 6;
  bots::MatchSetup m;
  m.rounds = 2;
  m.seed = 77;
  m.players = 3;
  m.level[0] = 1, m.level[1] = 2, m.level[2] = 3;
  std::unique_ptr<World> first = std::make_unique<World>();

  // Each match from a fresh world, as a program run starts one.
  auto fresh = [](uint32_t seed) {
    reset_world();
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    srandom15(seed);
  };
  fresh(77);
  bots::MatchResult a = bots::play_match(m);
  std::memcpy(first.get(), &world, sizeof(World));
  fresh(77);
  bots::MatchResult b = bots::play_match(m);
  EXPECT_EQ(std::memcmp(first.get(), &world, sizeof(World)), 0);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(a.wins[p], b.wins[p]);
    EXPECT_EQ(a.shots[p], b.shots[p]);
    EXPECT_EQ(a.hits[p], b.hits[p]);
  }
  EXPECT_GT(a.shots[0] + a.shots[1] + a.shots[2], 0);

  // Another seed, another match.
  fresh(78);
  m.seed = 78;
  bots::play_match(m);
  EXPECT_NE(std::memcmp(first.get(), &world, sizeof(World)), 0);
}

TEST_F(BotsTest, ThinkingLeavesTheWorldBitForBit) {
  Player3 = 1;
  Suicide = 1;
  Energia[0] = Energia[1] = Energia[2] = 40;
  std::unique_ptr<World> saved = std::make_unique<World>();
  int thoughts = 0;
  for (int map : {3, 8}) {
    Drivers d({3, 3, 3}, 3);
    // Ask the computers once more before each frame, on a world kept aside.
    struct Again : ControlSource {
      Drivers* d;
      World* saved;
      int* thoughts;
      FrameInput controls() override {
        std::memcpy(saved, &world, sizeof(World));
        FrameInput in = d->controls();
        EXPECT_EQ(std::memcmp(saved, &world, sizeof(World)), 0) << "frame " << *thoughts;
        ++*thoughts;
        return in;
      }
    } again;
    again.d = &d, again.saved = saved.get(), again.thoughts = &thoughts;
    play(map, again, 12 * 70, [](const FrameInput&, bool) {});
  }
  EXPECT_GT(thoughts, 500);
}

// The program's own --match: one line per player, the same for the same seed.
std::string run(const std::string& command, int* status) {
  std::string out;
  if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    *status = pclose(p);
  }
  return out;
}

TEST_F(BotsTest, MatchPrintsOneLinePerPlayer) {
  int status = -1;
  std::string out = run("./kvor --headless --match 2 --seed 4 --bots helppo,4", &status);
  EXPECT_EQ(status, 0);
  std::regex line(
      "Pelaaja 1 \\(Helppo\\): voitot [0-2], laukaukset [0-9]+, osumaprosentti [0-9]+\\.[0-9]\n"
      "Pelaaja 2 \\(Mestari\\): voitot [0-2], laukaukset [0-9]+, osumaprosentti [0-9]+\\.[0-9]\n");
  EXPECT_TRUE(std::regex_match(out, line)) << out;
  EXPECT_EQ(run("./kvor --headless --match 2 --seed 4 --bots helppo,4", &status), out);

  out = run("./kvor --headless --match 1 --seed 4 --bots helppo,normaali,helppo", &status);
  EXPECT_NE(out.find("Pelaaja 3 (Helppo)"), std::string::npos) << out;

  struct Bad {
    const char* args;
    const char* says;
  };
  for (const Bad& b : {Bad{"--headless --match 2 --bots helppo", "two or three levels"},
                       Bad{"--headless --match 2 --bots helppo,taitava", "two or three levels"},
                       Bad{"--headless --match 0", "number of rounds"}, Bad{"--match 2", "needs --headless"}}) {
    out = run(std::string("./kvor ") + b.args, &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << b.args;
    EXPECT_NE(out.find(b.says), std::string::npos) << b.args << ": " << out;
  }
}

}  // namespace
