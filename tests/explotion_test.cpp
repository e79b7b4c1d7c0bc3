// The explosion effect: its random start, colours, lengths, particle flight and rebounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "flow/random.h"
#include "game_support.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// Each test starts from a fresh world with a fixed random seed and the four border walls in slots
// 0-3, then drives the shared explosion object directly. create lays out 200 particles and sets
// how many of them the kind uses; each move then steps and draws these into virtscr until a call
// clears toiminnassa. The tests read the particle arrays and the buffer afterwards, and some
// overwrite fields between create and move to put a particle on a known course.
class ExplotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    srandom15(77);
    wall[0].create(0, 25, 319, 27);
    wall[1].create(0, 197, 319, 199);
    wall[2].create(0, 27, 2, 197);
    wall[3].create(317, 27, 319, 197);
  }
  static bool blank() {
    for (uint8_t b : virtscr)
      if (b != 0) return false;
    return true;
  }
  Explotion& e = explotion;
};

// The generator is seeded alike before create and before the replay, so one draw too many, too few
// or out of order shifts every later value. The order is x, y, direction, colour; kinds 1 and 2
// draw no offsets, and scheme 7 draws no colour.
TEST_F(ExplotionTest, CreateDrawsItsRandomNumbersInOrderForAll200) {
  struct Case {
    int16_t t, type;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {1, 0}};
  for (const Case& c : cases) {
    // Marker values: 3 shows whether a scheme left the colours alone, and 99 is no kind's particle
    // count.
    std::memset(e.color, 3, sizeof e.color);
    e.pixels = 99;
    srandom15(1234);
    e.create(160, 100, c.t, c.type);
    srandom15(1234);
    for (int i = 0; i < 200; ++i) {
      int16_t x = 160, y = 100;
      if (c.type == 0) {
        x = int16_t(160 + random(14) - 7);
        y = int16_t(100 + random(14) - 7);
      }
      int16_t dir = random(24);
      int color = 3;  // any other scheme leaves the colours as they were
      if (c.t == 0) color = 208 + random(6);
      if (c.t == 1) color = 240 + random(6);
      if (c.t == 2) color = 224 + random(6);
      ASSERT_EQ(e.x[i], x) << "particle " << i << " t " << c.t << " kind " << c.type;
      ASSERT_EQ(e.y[i], y) << "particle " << i;
      ASSERT_EQ(e.dir[i], dir) << "particle " << i;
      ASSERT_EQ(e.color[i], color) << "particle " << i;
      ASSERT_EQ(e.moveindex[i], 0);
    }
    EXPECT_EQ(e.toiminnassa, 1);
    EXPECT_EQ(e.lentomatka, 0);
    EXPECT_EQ(e.tyyppi, c.type);
    EXPECT_EQ(e.pixels, c.type == 0 ? 150 : c.type == 1 ? 50 : 15);
  }
  // The last case was kind 0, so 150 is what must survive here.
  e.create(0, 0, 0, 5);  // a kind outside 0-2 keeps the particle count
  EXPECT_EQ(e.pixels, 150);
}

TEST_F(ExplotionTest, ColoursAndTheStartSquare) {
  struct Case {
    int16_t t;
    int lo, hi;
  };
  const Case cases[] = {{0, 208, 213}, {1, 240, 245}, {2, 224, 229}};
  for (const Case& c : cases) {
    e.create(100, 120, c.t, 0);
    int lo = 255, hi = 0;
    for (int i = 0; i < 200; ++i) {
      lo = std::min(lo, int(e.color[i]));
      hi = std::max(hi, int(e.color[i]));
    }
    EXPECT_EQ(lo, c.lo) << "scheme " << c.t;
    EXPECT_EQ(hi, c.hi) << "scheme " << c.t;
  }
  // These are the positions from the last create. An offset of random(14) - 7 runs from -7 to 6,
  // so x = 100 gives 93 to 106 and y = 120 gives 113 to 126.
  auto [xmin, xmax] = std::minmax_element(e.x, e.x + 200);
  auto [ymin, ymax] = std::minmax_element(e.y, e.y + 200);
  EXPECT_EQ(*xmin, 93);
  EXPECT_EQ(*xmax, 106);
  EXPECT_EQ(*ymin, 113);
  EXPECT_EQ(*ymax, 126);
}

TEST_F(ExplotionTest, EachKindIsDrawnForItsFramesAndEndsOnTheNextCall) {
  struct Case {
    int16_t type;
    int frames;
  };
  const Case cases[] = {{2, 5}, {1, 30}, {0, 150}};
  for (const Case& c : cases) {
    e.create(160, 110, 0, c.type);
    int drawn = 0;
    for (;;) {
      // Cleared before every call, so blank() judges that call's drawing alone, the ending one
      // included.
      std::memset(virtscr, 0, sizeof virtscr);
      e.move();
      if (e.toiminnassa == 0) break;
      ASSERT_FALSE(blank()) << "kind " << c.type << " frame " << drawn;
      ++drawn;
    }
    EXPECT_EQ(drawn, c.frames) << "kind " << c.type;
    EXPECT_TRUE(blank()) << "the ending call draws nothing";
    EXPECT_EQ(e.lentomatka, c.frames);
  }
}

TEST_F(ExplotionTest, ANewExplosionCutsTheRunningOneOff) {
  e.create(60, 60, 1, 0);
  for (int f = 0; f < 3; ++f) e.move();
  e.create(200, 150, 2, 2);
  std::memset(virtscr, 0, sizeof virtscr);
  e.move();
  EXPECT_EQ(e.lentomatka, 1);
  for (int y = 40; y < 80; ++y)
    for (int x = 40; x < 80; ++x) EXPECT_EQ(virtscr[y * 320 + x], 0) << "(" << x << ", " << y << ")";
  // Kind 2 uses the first 15 particles, all starting at the centre, so one move leaves them at
  // most a pixel away.
  for (int i = 0; i < 15; ++i) {
    EXPECT_LE(std::abs(e.x[i] - 200), 1);
    EXPECT_LE(std::abs(e.y[i] - 150), 1);
    EXPECT_NE(virtscr[e.y[i] * 320 + e.x[i]], 0) << i;
  }
}

TEST_F(ExplotionTest, ParticlesCarryTheirOwnCounters) {
  e.create(100, 100, 0, 2);
  for (int i = 0; i < 15; ++i) e.dir[i] = 6;
  int16_t counters[15];
  e.move();
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(e.x[i], 101);
    counters[i] = e.moveindex[i];
  }
  // Only particle 0 turns. Its counter goes to 1 under direction 1, while particle 1, still on
  // direction 6, keeps the value it had.
  e.dir[0] = 1;
  e.move();
  EXPECT_EQ(e.moveindex[0], 1);
  EXPECT_EQ(e.moveindex[1], counters[1]);
}

TEST_F(ExplotionTest, ParticlesReboundWhateverKimmotusSays) {
  Kimmotus = 0;
  Map.walls = 1;
  // Slot 4 is the first after the borders. Direction 12 is straight down, so the particle steps
  // from y = 79 onto the wall's top edge at 80, turns to 0 and is pushed back to 79.
  wall[4].create(50, 80, 70, 90);
  e.create(60, 79, 0, 2);
  for (int i = 0; i < 15; ++i) e.dir[i] = 12;
  e.move();
  EXPECT_EQ(e.dir[0], 0);
  EXPECT_EQ(e.y[0], 79) << "pushed back above the wall";
  EXPECT_EQ(e.toiminnassa, 1);
}

TEST_F(ExplotionTest, AParticleSlipsOutWhereTheBordersMeet) {
  e.create(3, 28, 0, 0);
  // Set after create, which would put back 150 and scatter the start by up to 7 pixels.
  e.pixels = 1;
  e.x[0] = 3;
  e.y[0] = 28;
  e.dir[0] = 21;
  struct Point {
    int16_t x, y, dir;
  };
  const Point path[] = {
      {2, 28, 15},   // the top border's bottom edge
      {1, 29, 15},   // inside the left border, on none of its edges
      {-1, 30, 9},   // the left border's left edge pushes it off the field
      {-1, 31, 15},  // and again
      {-2, 32, 15},  // then on down-left outside
      {-3, 33, 15},
  };
  for (const Point& p : path) {
    e.move();
    EXPECT_EQ(e.x[0], p.x);
    EXPECT_EQ(e.y[0], p.y);
    EXPECT_EQ(e.dir[0], p.dir) << "at (" << p.x << ", " << p.y << ")";
  }
  // Drawn where putpixel's 16-bit offset puts it: inside the buffer, just before row 33.
  EXPECT_EQ(virtscr[33 * 320 - 3], e.color[0]);
}

// Directions run clockwise in 24 steps from 0, straight up. Sides 1 and 2 mirror vertically, 12 -
// dir modulo 24, so 21 becomes 15; sides 3 and 4 mirror sideways, 24 - dir modulo 24, so 15
// becomes 9. The particle also moves one pixel out from the side hit, even when its direction
// stays the same, as with 0 on side 3.
TEST_F(ExplotionTest, ReboundTable) {
  struct Case {
    int16_t suunta;
    uint8_t dir, new_dir;
    int dx, dy;
  };
  const Case cases[] = {{1, 12, 0, 0, -1}, {2, 21, 15, 0, 1}, {1, 23, 13, 0, -1},
                        {3, 15, 9, -1, 0}, {4, 6, 18, 1, 0},  {3, 0, 0, -1, 0}};
  for (const Case& c : cases) {
    e.x[4] = 50;
    e.y[4] = 60;
    e.dir[4] = c.dir;
    e.kimmotus(c.suunta, 4);
    EXPECT_EQ(e.dir[4], c.new_dir) << c.suunta << " " << int(c.dir);
    EXPECT_EQ(e.x[4], 50 + c.dx);
    EXPECT_EQ(e.y[4], 60 + c.dy);
  }
}

}  // namespace
