// Rollback: sessions joined by a lossy, delayed link end every frame where one machine
// playing the same controls alone does.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/round_screens.h"
#include "game_support.h"
#include "net/rollback.h"
#include "virtobj/virtobj.h"

namespace {

// The controls the test's players press: a new move every 24 frames, firing mostly.
uint8_t scripted(int player, int32_t frame) {
  uint32_t h = uint32_t(frame / 24) * 2654435761u ^ uint32_t(player + 1) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  uint8_t c = uint8_t(h & (controls::kForward | controls::kLeft | controls::kRight | controls::kCannon));
  if ((h >> 8) % 4 != 0) c |= controls::kFire;
  if ((h >> 12) % 5 == 0) c |= controls::kBack;
  return c;
}

// One machine in the test's process: its own world, swapped in while it runs.
struct Machine {
  World w;
  net::Rollback rb;
  std::vector<FrameInput> log;  // confirmed controls, by frame
  std::vector<uint64_t> hashes;  // world hash after each confirmed frame
  bool over = false;
  int32_t quit_at = INT32_MAX;  // runs no frame from here on, only sends what it has

  Machine(uint8_t local, uint8_t playing)
      : rb(local, playing, {}, [this](int32_t f, const FrameInput& in, const World& after) {
          EXPECT_EQ(f, int32_t(log.size()));
          log.push_back(in);
          hashes.push_back(net::world_hash(after));
        }) {}
};

// A packet of one player's controls in flight.
struct Packet {
  int to;
  int64_t due;  // tick it arrives at
  int player;
  int32_t start;
  std::vector<uint8_t> held;
};

// A link that delays, jitters and drops, from its own generator so every run is alike.
struct Link {
  Link(int d, int j, int loss) : delay(d), jitter(j), loss_percent(loss) {}
  int delay, jitter, loss_percent;
  uint32_t state = 12345;
  std::deque<Packet> flying;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  }
  void send(Packet p, int64_t now) {
    if (int(next() % 100) < loss_percent) return;
    p.due = now + delay + (jitter > 0 ? int(next() % (2 * jitter + 1)) - jitter : 0);
    flying.push_back(std::move(p));
  }
};

class RollbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = std::filesystem::current_path().string();
    test::enter_game_copy();
    ASSERT_EQ(setsystem("system.fnt", virseg), 1);
    sysfont.vali = 1;
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    loadcfg();
    Randommap = 0, Selectedmap = 0;
    Playmode = 1;
    Rounds = 2;
    for (int16_t& e : Energia) e = 30;
  }
  void TearDown() override { test::enter_dir(previous_); }

  // The world every machine starts from: the first round set up.
  World first_round() {
    kierros = 0;
    uusipeli();
    return world;
  }

  // A confirmed round end: the results, then the next round unless the game is over.
  static bool end_round(Machine& m) {
    kierros += 1;
    Button ok;
    show_results(ok);
    if (Playmode == 1 && Rounds == kierros) return true;
    uusipeli();
    m.rb.new_round();
    return false;
  }

  // One machine with every player local, playing `frames` of the log or the script.
  Machine alone(const World& start, uint8_t playing, const std::vector<FrameInput>* log, int32_t limit) {
    Machine m(playing, playing);
    std::memcpy(&world, &start, sizeof world);
    while (!m.over && m.rb.frame() < limit) {
      uint8_t held[3];
      for (int p = 0; p < 3; ++p) {
        int32_t f = m.rb.frame();
        held[p] = log ? (f < int32_t(log->size()) ? (*log)[size_t(f)].controls[p] : 0) : scripted(p, f);
      }
      m.rb.local_controls(held);
      if (m.rb.step() == net::Rollback::Step::RoundOver) m.over = end_round(m);
    }
    return m;
  }

  // Machines, one player each, through the link; each sends its player's controls from
  // the first frame the others have not acknowledged, up to 12 frames a packet.
  void online(std::vector<std::unique_ptr<Machine>>& ms, const World& start, Link& link, int delay, int32_t limit) {
    size_t n = ms.size();
    std::vector<std::vector<int32_t>> acked(n, std::vector<int32_t>(n, 0));  // [from][to]
    for (auto& m : ms) {
      m->w = start;
      m->rb.set_delay(delay);
    }
    for (int64_t tick = 0; tick < 4 * limit; ++tick) {
      bool all_over = true;
      for (size_t i = 0; i < n; ++i) {
        Machine& m = *ms[i];
        std::memcpy(&world, &m.w, sizeof world);
        for (auto it = link.flying.begin(); it != link.flying.end();) {
          if (it->to == int(i) && it->due <= tick) {
            m.rb.receive(it->player, it->start, it->held.data(), int(it->held.size()));
            // What arrived tells the sender how far this machine has its controls.
            acked[size_t(it->player)][i] = std::max(acked[size_t(it->player)][i], m.rb.known(it->player));
            it = link.flying.erase(it);
          } else {
            ++it;
          }
        }
        if (!m.over && m.rb.frame() < m.quit_at) {
          uint8_t held[3];
          for (int p = 0; p < 3; ++p) held[p] = scripted(p, m.rb.frame() + m.rb.delay());
          m.rb.local_controls(held);
          if (m.rb.step() == net::Rollback::Step::RoundOver) m.over = end_round(m);
        }
        all_over &= m.over || m.rb.confirmed() >= limit || m.rb.frame() >= m.quit_at;
        int32_t known = m.rb.known(int(i));
        for (size_t j = 0; j < n; ++j) {
          if (j == i) continue;
          int32_t from = std::max(acked[i][j], known - 12);
          if (from >= known) continue;
          Packet p{int(j), 0, int(i), from, {}};
          for (int32_t f = from; f < known; ++f) p.held.push_back(m.rb.input(int(i), f));
          link.send(std::move(p), tick);
        }
        std::memcpy(&m.w, &world, sizeof world);
      }
      if (all_over) break;
    }
  }

  // Every machine's confirmed controls and world hashes, as far as the shortest log
  // goes, equal those of one machine playing them alone; so do the final worlds of a
  // game played to its end.
  void expect_same_as_alone(const std::vector<std::unique_ptr<Machine>>& ms, const World& start, uint8_t playing,
                            size_t least) {
    size_t frames = ms[0]->log.size();
    for (auto& m : ms) frames = std::min(frames, m->log.size());
    ASSERT_GE(frames, least);
    Machine ref = alone(start, playing, &ms[0]->log, int32_t(frames));
    ASSERT_EQ(ref.log.size(), frames);
    for (size_t i = 0; i < ms.size(); ++i) {
      const Machine& m = *ms[i];
      for (size_t f = 0; f < frames; ++f) {
        ASSERT_EQ(std::memcmp(m.log[f].controls, ref.log[f].controls, 3), 0) << "machine " << i << " frame " << f;
        ASSERT_EQ(m.hashes[f], ref.hashes[f]) << "machine " << i << " frame " << f;
      }
      if (m.over) {
        EXPECT_TRUE(ref.over);
        EXPECT_EQ(net::world_hash(m.w), net::world_hash(world)) << "machine " << i;
      }
    }
  }

  std::string previous_;
};

TEST(RollbackClock, TimerAndDelay) {
  struct {
    int32_t frame, timer;
  } clock[] = {{0, 1}, {1, 1}, {4, 2}, {70, 19}, {7009, 1821}};
  for (auto c : clock) EXPECT_EQ(net::frame_timer(c.frame), c.timer) << c.frame;
  struct {
    int rtt, delay;
  } delays[] = {{0, 0}, {28, 0}, {29, 1}, {71, 1}, {100, 2}, {114, 2}, {115, 3}, {5000, 3}, {-5, 0}};
  for (auto d : delays) EXPECT_EQ(net::delay_for_rtt(d.rtt), d.delay) << d.rtt;
}

TEST_F(RollbackTest, ThreeMachinesThroughALossyLinkEndAsOneAlone) {
  Player3 = 1;
  World start = first_round();
  std::vector<std::unique_ptr<Machine>> ms;
  for (int i = 0; i < 3; ++i) ms.push_back(std::make_unique<Machine>(uint8_t(1 << i), 7));
  Link link{7, 2, 5};  // about 100 ms and 30 ms of jitter at 70 frames a second
  online(ms, start, link, 2, 20000);
  for (auto& m : ms) {
    std::printf("frames %lld, rollbacks %lld, resimulated %lld, stalls %lld\n", (long long)m->rb.stats().frames,
                (long long)m->rb.stats().rollbacks, (long long)m->rb.stats().resimulated,
                (long long)m->rb.stats().stalls);
    EXPECT_TRUE(m->over) << "the game did not end";
    EXPECT_GT(m->rb.stats().rollbacks, 0);
    EXPECT_EQ(m->rb.confirmed(), m->rb.frame());
  }
  expect_same_as_alone(ms, start, 7, 100);
  EXPECT_EQ(kierros, 2);
}

TEST_F(RollbackTest, TwoMachinesWithoutDelayOnAPerfectLink) {
  Player3 = 0;
  World start = first_round();
  std::vector<std::unique_ptr<Machine>> ms;
  for (int i = 0; i < 2; ++i) ms.push_back(std::make_unique<Machine>(uint8_t(1 << i), 3));
  Link link{0, 0, 0};
  online(ms, start, link, 0, 3000);
  expect_same_as_alone(ms, start, 3, 3000);
}

TEST_F(RollbackTest, AHeavyLinkWaitsInsteadOfRunningAway) {
  Player3 = 0;
  World start = first_round();
  std::vector<std::unique_ptr<Machine>> ms;
  for (int i = 0; i < 2; ++i) ms.push_back(std::make_unique<Machine>(uint8_t(1 << i), 3));
  Link link{40, 0, 30};  // longer than the frames a machine may run ahead
  online(ms, start, link, 3, 600);
  for (auto& m : ms) {
    EXPECT_GT(m->rb.stats().stalls, 0);
    EXPECT_LE(m->rb.frame() - m->rb.confirmed(), net::kMaxAhead);
  }
  expect_same_as_alone(ms, start, 3, 600);
}

TEST_F(RollbackTest, ALeavingPlayersTankStopsAtTheSameFrameEverywhere) {
  Player3 = 1;
  World start = first_round();
  std::vector<std::unique_ptr<Machine>> ms;
  for (int i = 0; i < 3; ++i) ms.push_back(std::make_unique<Machine>(uint8_t(1 << i), 7));
  Link link{3, 1, 5};
  // Machine 2 is gone from frame 200: the others stop its tank there.
  for (int i = 0; i < 2; ++i) ms[size_t(i)]->rb.leave(2, 200);
  ms[2]->quit_at = 200;
  online(ms, start, link, 1, 1500);
  ms.pop_back();
  for (auto& m : ms) {
    ASSERT_GE(m->log.size(), 1500u);
    for (size_t f = 0; f < m->log.size(); ++f)
      ASSERT_EQ(m->log[f].controls[2], f < 200 ? scripted(2, int32_t(std::max<size_t>(f, 1))) : 0) << f;
  }
  expect_same_as_alone(ms, start, 7, 1500);
}

TEST(RollbackInput, UntrustedRangesChangeNothingTheyMustNot) {
  reset_world();
  player1.energia = player2.energia = 10;  // a round going on
  Player3 = 0;
  int runs = 0;
  net::Rollback rb(1, 3, [&](const FrameInput&) { ++runs; });
  uint8_t held[3] = {1, 0, 0};
  uint8_t four[4] = {0xFF, 2, 3, 4};
  EXPECT_FALSE(rb.receive(0, 0, four, 4)) << "a local player";
  EXPECT_FALSE(rb.receive(2, 0, four, 4)) << "a player out of the game";
  EXPECT_FALSE(rb.receive(3, 0, four, 4));
  EXPECT_FALSE(rb.receive(1, -1, four, 4));
  EXPECT_TRUE(rb.receive(1, 5, four, 4)) << "a gap is no error";
  EXPECT_EQ(rb.known(1), 0);
  EXPECT_TRUE(rb.receive(1, 0, four, 4));
  EXPECT_EQ(rb.known(1), 4);
  EXPECT_EQ(rb.input(1, 0), controls::kAll) << "only six bits";
  rb.local_controls(held);
  EXPECT_EQ(rb.step(), net::Rollback::Step::Ran);
  EXPECT_EQ(rb.confirmed(), 1);
  EXPECT_EQ(runs, 1);
}

}  // namespace
