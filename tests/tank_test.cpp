// The tank: the step table, creation, the timing gates, controls, the collision mask and drawing.
#include "battle/tank.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "game_support.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// ---- The direction step table ------------------------------------------------------

struct StepCase {
  int16_t dir;
  int steps;
  int dx, dy;  // total change
};

// Over 12 steps move1 gives 3 minor steps, over 10 steps move2 gives 5.
const StepCase kStepCases[] = {
    {0, 12, 0, -12},   {1, 12, 3, -12},    {2, 10, 5, -10},   {3, 12, 12, -12},  {4, 10, 10, -5},
    {5, 12, 12, -3},   {6, 12, 12, 0},     {7, 12, 12, 3},    {8, 10, 10, 5},    {9, 12, 12, 12},
    {10, 10, 5, 10},   {11, 12, 3, 12},    {12, 12, 0, 12},   {13, 12, -3, 12},  {14, 10, -5, 10},
    {15, 12, -12, 12}, {16, 10, -10, 5},   {17, 12, -12, 3},  {18, 12, -12, 0},  {19, 12, -12, -3},
    {20, 10, -10, -5}, {21, 12, -12, -12}, {22, 10, -5, -10}, {23, 12, -3, -12},
};

TEST(StepTable, EveryDirectionMovesByItsPattern) {
  for (const StepCase& c : kStepCases) {
    int16_t x = 100, y = 100, i = 0;
    uint8_t x8i = 0;
    int16_t x8 = 100, y8 = 100;
    for (int s = 0; s < c.steps; ++s) {
      step(c.dir, x, y, i);
      step(c.dir, x8, y8, x8i);
    }
    EXPECT_EQ(x - 100, c.dx) << "direction " << c.dir;
    EXPECT_EQ(y - 100, c.dy) << "direction " << c.dir;
    EXPECT_EQ(i, 0) << "a full pattern brings the counter back to 0, direction " << c.dir;
    EXPECT_EQ(x8, x) << "the 8-bit counter steps alike, direction " << c.dir;
    EXPECT_EQ(y8, y) << "the 8-bit counter steps alike, direction " << c.dir;
  }
}

TEST(StepTable, MinorStepsFallOnTheirRhythm) {
  struct Rhythm {
    int16_t dir;
    std::vector<int> x_steps;  // 1-based steps that move x
  };
  const Rhythm rhythms[] = {{1, {3, 7, 11}}, {2, {1, 3, 5, 7, 9}}};
  for (const Rhythm& r : rhythms) {
    int16_t x = 50, y = 50, i = 0;
    std::vector<int> moved;
    for (int s = 1; s <= 12; ++s) {
      int16_t oldx = x, oldy = y;
      step(r.dir, x, y, i);
      EXPECT_EQ(y, oldy - 1);
      if (x != oldx) moved.push_back(s);
    }
    std::vector<int> expected = r.x_steps;
    if (r.dir == 2) expected.push_back(11);  // move2 starts over after its 10th step
    EXPECT_EQ(moved, expected) << "direction " << r.dir;
  }
}

TEST(StepTable, OneCounterServesBothPatterns) {
  struct Case {
    int16_t dir, counter_before, counter_after, dx;
  };
  const Case cases[] = {
      {2, 10, 0, 0},  // a counter of 10 or 11 meeting move2 starts it over
      {2, 11, 0, 0},  {2, 8, 9, 1},  {2, 9, 0, 0}, {1, 9, 10, 0},  // move1 runs on to 11
      {1, 10, 11, 1}, {1, 11, 0, 0}, {6, 7, 7, 1},  // a direction without a pattern leaves the counter alone
  };
  for (const Case& c : cases) {
    int16_t x = 0, y = 100, i = c.counter_before;
    step(c.dir, x, y, i);
    EXPECT_EQ(i, c.counter_after) << "direction " << c.dir << " from " << c.counter_before;
    EXPECT_EQ(x, c.dx) << "direction " << c.dir << " from " << c.counter_before;
  }
}

// ---- Tanks -------------------------------------------------------------------------

// Hull pictures are set by hand: the test's directory holds no picture files.
class TankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = test::enter_dir(test::temp_dir());
    Maxammo = 15;
    Timer = 1;
    player1.numero = 1;
    player1.create(100, 100, 0);
    key.clear();
  }
  void TearDown() override {
    key.clear();
    test::enter_dir(previous_);
  }

  // Every hull direction gets the same picture: solid at the stored (row, column) cells.
  static void hull(Tank& t, const std::vector<std::pair<int, int>>& cells) {
    std::memset(t.tank, 0, sizeof t.tank);
    for (auto& d : t.tank)
      for (auto [r, c] : cells) d[r * 20 + c] = 9;
  }
  static void solid_square(Tank& t) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 2; r <= 17; ++r)
      for (int c = 2; c <= 17; ++c) cells.push_back({r, c});
    hull(t, cells);
  }
  static void add_wall(int16_t x, int16_t y, int16_t x2, int16_t y2) {
    wall[4 + Map.walls].create(x, y, x2, y2);
    Map.walls = uint8_t(Map.walls + 1);
  }

  std::string previous_;
};

TEST_F(TankTest, CreateLoadsTheTypesPicturesAndSetsUpTheTank) {
  std::string hulls, cannons;
  for (int p = 0; p < 72; ++p) hulls += std::string(400, char(p + 1));
  for (int d = 0; d < 24; ++d) cannons += std::string(256, char(200 + d));
  test::enter_dir("gfx");
  test::enter_dir("..");
  test::write_file("gfx/tankki.gfx", hulls);
  test::write_file("gfx/tykki.gfx", cannons);

  Tank& t = player2;
  t.energia = 33;
  t.ase = 2;
  t.laukaukset = 4;
  t.tankDir = 5;
  t.canDir = 9;
  t.moveindex = 7;
  t.movetimer = t.turntimer = t.shottimer = 99;
  Maxammo = 12;
  t.create(40, 50, 1);
  for (int d = 0; d < 24; ++d) {
    EXPECT_EQ(t.tank[d][0], 24 + d + 1);
    EXPECT_EQ(t.tank[d][399], 24 + d + 1);
    EXPECT_EQ(t.cannon[d][0], 200 + d);
    EXPECT_EQ(t.cannon[d][255], 200 + d);
  }
  EXPECT_EQ(t.x, 40);
  EXPECT_EQ(t.y, 50);
  EXPECT_EQ(t.tankDir, 0);
  EXPECT_EQ(t.canDir, 0);
  EXPECT_EQ(t.moveindex, 0);
  EXPECT_EQ(t.maxammo, 12);
  EXPECT_EQ(t.turnspeed, 1);
  EXPECT_EQ(t.speed, 1);
  EXPECT_EQ(t.shotspeed, 0) << "the laser shoots on every call";
  EXPECT_EQ(t.movetimer, 0);
  EXPECT_EQ(t.turntimer, 0);
  EXPECT_EQ(t.shottimer, 0);
  EXPECT_EQ(t.energia, 33);
  EXPECT_EQ(t.laukaukset, 4);

  for (uint8_t weapon : {0, 1, 3}) {
    t.ase = weapon;
    t.create(40, 50, 1);
    EXPECT_EQ(t.shotspeed, 3) << "weapon " << int(weapon);
  }

  // A type outside the file's layout (a damaged kvor.cfg) reads no pictures.
  for (int16_t type : {int16_t(3), int16_t(-1), int16_t(200)}) {
    t.create(40, 50, type);
    EXPECT_EQ(t.tank[0][0], 25) << "type " << type;
    EXPECT_EQ(t.tank[23][399], 48) << "type " << type;
  }
}

TEST_F(TankTest, MaxammoIsBoundedByTheSlots) {
  Maxammo = 200;  // only a damaged kvor.cfg holds this
  player1.create(100, 100, 0);
  EXPECT_EQ(player1.maxammo, MAXAMMO);
}

TEST_F(TankTest, TimingGates) {
  struct Case {
    uint8_t period;
    int32_t stamp, timer;
    bool passes;
  };
  const Case cases[] = {
      {0, 5, 5, true},
      {1, 5, 5, false},
      {1, 5, 6, true},
      {3, 10, 12, false},
      {3, 10, 13, true},
      {1, 0, 1, true},
      {1, 500, 1, false},               // a stamp ahead of Timer holds the action back
      {1, INT32_MAX, INT32_MIN, true},  // the difference wraps in 32 bits
  };
  for (const Case& c : cases) {
    Tank& t = player1;
    t.x = 100;
    t.y = 100;
    t.tankDir = 0;
    t.speed = c.period;
    t.movetimer = c.stamp;
    Timer = c.timer;
    t.moveForw();
    EXPECT_EQ(t.y, c.passes ? 99 : 100) << int(c.period) << " " << c.stamp << " " << c.timer;
    EXPECT_EQ(t.movetimer, c.passes ? c.timer : c.stamp);
  }
}

TEST_F(TankTest, PeriodsLimitActionsPerTick) {
  Tank& t = player1;
  t.ase = 0;
  t.create(100, 100, 0);
  for (int call = 0; call < 3; ++call) {
    t.moveForw();
    t.turn(+1);
    t.shoot();
  }
  EXPECT_EQ(t.y, 99) << "one step in a tick";
  EXPECT_EQ(t.tankDir, 1) << "one turn in a tick";
  EXPECT_EQ(t.laukaukset, 0) << "a shot waits until three ticks have passed since the stamp 0";
  Timer = 3;
  t.shoot();
  t.shoot();
  EXPECT_EQ(t.laukaukset, 1);
  Timer = 5;
  t.shoot();
  EXPECT_EQ(t.laukaukset, 1) << "two ticks are not yet three";
  Timer = 6;
  t.shoot();
  EXPECT_EQ(t.laukaukset, 2);
}

TEST_F(TankTest, TurnsWrapAndCarryTheCannon) {
  Tank& t = player1;
  t.canDir = 6;
  t.turn(+1);
  EXPECT_EQ(t.tankDir, 1);
  EXPECT_EQ(t.canDir, 7);

  t.tankDir = 0;
  t.canDir = 23;
  Timer = 2;
  t.turn(+1);
  EXPECT_EQ(t.tankDir, 1);
  EXPECT_EQ(t.canDir, 0);
  Timer = 3;
  t.turn(-1);
  Timer = 4;
  t.turn(-1);
  EXPECT_EQ(t.tankDir, 23);
  EXPECT_EQ(t.canDir, 22);

  Timer = 5;
  t.turnCannon(+1);
  EXPECT_EQ(t.canDir, 23);
  Timer = 6;
  t.turnCannon(+1);
  EXPECT_EQ(t.canDir, 0);
  EXPECT_EQ(t.tankDir, 23);
  t.turn(+1);
  EXPECT_EQ(t.tankDir, 23) << "cannon and hull turns share one gate";
}

TEST_F(TankTest, ATurnIsRefusedAtASinglePixelOfWall) {
  Tank& t = player1;  // at (100, 100)
  std::memset(t.tank, 0, sizeof t.tank);
  t.tank[1][5 * 20 + 17] = 9;  // direction 1 has one solid pixel: field (117, 105)
  struct Case {
    int16_t wx, wy, wx2, wy2;
    bool refused;
  };
  const Case cases[] = {
      {117, 105, 140, 105, true},   // its left column meets the pixel
      {118, 105, 140, 105, false},  // one column further
      {90, 80, 117, 105, true},     // its bottom-right corner
      {90, 80, 117, 104, false},
  };
  for (const Case& c : cases) {
    Map.walls = 0;
    add_wall(c.wx, c.wy, c.wx2, c.wy2);
    t.tankDir = 0;
    t.canDir = 6;
    t.turntimer = 0;
    t.turn(+1);
    EXPECT_EQ(t.tankDir, c.refused ? 0 : 1) << c.wx << "," << c.wy << "-" << c.wx2 << "," << c.wy2;
    EXPECT_EQ(t.canDir, c.refused ? 6 : 7);
    EXPECT_EQ(t.turntimer, Timer) << "a refused turn still uses its tick";
  }
  // The other way the picture is empty, so the turn is free.
  t.tankDir = 0;
  t.turntimer = 0;
  t.turn(-1);
  EXPECT_EQ(t.tankDir, 23);
}

TEST_F(TankTest, UnusedWallEntriesAreSkippedNotEnded) {
  Tank& t = player1;
  solid_square(t);
  Map.walls = 2;
  wall[4].create(0, 0, 300, 300);
  wall[4].kaytossa = 0;
  wall[5].create(100, 90, 130, 101);  // the mask's top row comes to 101 on a step up
  t.moveForw();
  EXPECT_EQ(t.y, 100);
}

TEST_F(TankTest, TheMaskIsTheHullInStorageOrder) {
  Tank& t = player1;  // at (100, 100)
  // Only stored row 2 is solid: tested on row y + 2, though drawn on row y + 18.
  std::vector<std::pair<int, int>> row;
  for (int c = 2; c <= 17; ++c) row.push_back({2, c});
  hull(t, row);
  add_wall(100, 90, 130, 101);   // above
  add_wall(100, 119, 130, 130);  // below, where the drawn row would enter it
  t.moveForw();
  EXPECT_EQ(t.y, 100) << "the mask row would enter the wall above";
  EXPECT_EQ(t.moveindex, 0);
  Timer = 2;
  t.moveBack();
  EXPECT_EQ(t.y, 101) << "the drawn row may overlap the wall below";
  t.draw();
  const uint8_t* frame = surface_memory(virseg);
  EXPECT_EQ(frame[(101 + 18) * 320 + 110], 9) << "stored row 2 is drawn 18 rows down";
}

TEST_F(TankTest, BlockedStepsStayPutButAdvanceTheCounter) {
  Tank& t = player1;  // at (100, 100), mask columns 102 ... 117, rows 102 ... 117
  solid_square(t);
  add_wall(118, 50, 130, 150);
  struct Case {
    int16_t dir;
    bool back;
    int16_t x, y;  // after the step
    int16_t moveindex;
  };
  const Case cases[] = {
      {6, false, 100, 100, 0},                           // straight into the wall's edge column
      {3, false, 100, 100, 0},                           // diagonally: refused whole, no sliding up
      {9, false, 100, 100, 0}, {5, false, 100, 100, 1},  // blocked, but the counter has moved on
      {18, true, 100, 100, 0},                           // backward in direction 18 goes right
      {0, false, 100, 99, 0},  {12, true, 100, 99, 0},   // backward in 12 goes up
      {18, false, 99, 100, 0},
  };
  for (const Case& c : cases) {
    t.x = 100;
    t.y = 100;
    t.moveindex = 0;
    t.tankDir = c.dir;
    t.movetimer = 0;
    if (c.back)
      t.moveBack();
    else
      t.moveForw();
    EXPECT_EQ(t.x, c.x) << "direction " << c.dir << (c.back ? " back" : "");
    EXPECT_EQ(t.y, c.y) << "direction " << c.dir << (c.back ? " back" : "");
    EXPECT_EQ(t.moveindex, c.moveindex) << "direction " << c.dir;
    EXPECT_EQ(t.movetimer, Timer);
  }
}

TEST_F(TankTest, ATankAlreadyInAWallMayOnlyLeaveIt) {
  Tank& t = player1;
  solid_square(t);
  add_wall(117, 90, 130, 130);  // touches the mask's last column
  t.tankDir = 18;
  t.moveBack();  // deeper in: refused
  EXPECT_EQ(t.x, 100);
  Timer = 2;
  t.moveForw();  // out
  EXPECT_EQ(t.x, 99);
}

TEST_F(TankTest, GetkeysOrderAndPairs) {
  Tank& t = player1;
  t.ase = 0;
  t.create(100, 100, 0);
  t.setkeys(0x48, 0x50, 0x4B, 0x4D, 0x36, 0x1D);
  EXPECT_EQ(t.FORW, 0x48);
  EXPECT_EQ(t.BACKW, 0x50);
  EXPECT_EQ(t.TLEFT, 0x4B);
  EXPECT_EQ(t.TRIGHT, 0x4D);
  EXPECT_EQ(t.TCANNON, 0x36);
  EXPECT_EQ(t.SHOOT, 0x1D);

  // Forward and backward, left and right held together: forward and left win.
  key.set(0x48, 1);
  key.set(0x50, 1);
  key.set(0x4B, 1);
  key.set(0x4D, 1);
  t.getkeys(keyboard_controls(t));
  EXPECT_EQ(t.y, 99);
  EXPECT_EQ(t.tankDir, 23);
  EXPECT_EQ(t.canDir, 23);

  // Cannon key: the turn keys turn the cannon alone.
  key.clear();
  key.set(0x36, 1);
  key.set(0x4D, 1);
  Timer = 2;
  t.getkeys(keyboard_controls(t));
  EXPECT_EQ(t.tankDir, 23);
  EXPECT_EQ(t.canDir, 0);
  key.set(0x36, 0);
  Timer = 3;
  t.getkeys(keyboard_controls(t));
  EXPECT_EQ(t.tankDir, 0);
  EXPECT_EQ(t.canDir, 1);
}

TEST_F(TankTest, AShotLeavesAfterTheStepAndBeforeTheTurn) {
  Tank& t = player1;
  t.ase = 0;
  t.create(100, 100, 0);
  t.setkeys(0x48, 0x50, 0x4B, 0x4D, 0x36, 0x1D);
  t.canDir = 4;
  Timer = 3;  // the shot's gate has a period of 3
  key.set(0x48, 1);
  key.set(0x1D, 1);
  key.set(0x4D, 1);
  t.getkeys(keyboard_controls(t));
  EXPECT_EQ(t.ammus[0].lennossa, 1);
  EXPECT_EQ(t.ammus[0].x, 110);
  EXPECT_EQ(t.ammus[0].y, 109) << "from the position after the step";
  EXPECT_EQ(t.ammus[0].dir, 4) << "in the cannon direction before the turn";
  EXPECT_EQ(t.canDir, 5);
}


// The laser's colour counter is one for the whole program, shared by all tanks.
TEST_F(TankTest, LaserColoursRunFromZeroThrough244To240SharedByAllTanks) {
  Maxammo = 50;
  player2.numero = 2;
  for (Tank* t : {&player1, &player2}) {
    t->ase = 2;
    t->create(100, 100, 0);
  }
  const int expected[] = {0, 244, 243, 242, 241, 240, 244, 243, 242, 241, 240, 244};
  int fired[2] = {0, 0};
  for (int shot = 0; shot < 12; ++shot) {
    if (shot == 8) {  // a new round: the counter carries on
      for (Tank* t : {&player1, &player2}) {
        for (Ammus& a : t->ammus) a.lennossa = 0;
        t->create(100, 100, 0);
      }
      fired[0] = fired[1] = 0;
    }
    Tank& t = shot % 3 == 0 ? player2 : player1;
    int k = &t == &player1 ? 0 : 1;
    t.shoot();  // period 0: every call fires
    ASSERT_EQ(t.ammus[fired[k]].lennossa, 1) << "shot " << shot;
    EXPECT_EQ(t.ammus[fired[k]].color, expected[shot]) << "shot " << shot;
    ++fired[k];
  }
}

TEST_F(TankTest, DrawPutsTheCannonOverTheHull) {
  Tank& t = player1;  // at (100, 100)
  std::memset(t.tank, 0, sizeof t.tank);
  std::memset(t.cannon, 0, sizeof t.cannon);
  t.tankDir = 3;
  t.canDir = 7;
  for (int i = 0; i < 400; ++i) t.tank[3][i] = 40;
  t.cannon[7][0] = 41;             // bottom-left of the cannon picture
  t.cannon[7][15 * 16 + 15] = 42;  // top-right
  t.tank[4][0] = 99;               // another direction: not drawn
  t.draw();
  const uint8_t* f = surface_memory(virseg);
  EXPECT_EQ(f[101 * 320 + 100], 40);
  EXPECT_EQ(f[120 * 320 + 119], 40);
  EXPECT_EQ(f[100 * 320 + 100], 0) << "the hull covers rows y + 1 ... y + 20";
  EXPECT_EQ(f[121 * 320 + 100], 0);
  EXPECT_EQ(f[118 * 320 + 102], 41);
  EXPECT_EQ(f[103 * 320 + 117], 42);
  EXPECT_EQ(f[110 * 320 + 110], 40) << "the cannon's colour 0 lets the hull show";
}

}  // namespace
