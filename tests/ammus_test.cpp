// Shooting and projectiles: slots, shot counts, flight, range, bursts, steering and rebounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/tank.h"
#include "game_support.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// Fires single projectiles through create, shoot, move, kimmotus and draw and compares their
// fields, the owner's shot count and the pixels drawn with worked-out values. The settings,
// players, walls and screen are globals, so SetUp puts them into a known state before each test,
// and a test changes only what it is about. Most tests place a projectile just short of an event,
// by position or by lentomatka, and call move once. A call makes Bulletspeed steps. Directions run
// 0 to 23 clockwise, with 0 up, 6 right, 12 down and 18 left.
class AmmusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = test::enter_dir(test::temp_dir());  // no picture files: empty hulls
    Bulletspeed = 1;
    Maxrange = 300;
    Kimmotus = 1;
    Maxammo = 15;
    Timer = 3;
    player1.numero = 1;
    player2.numero = 2;
    player3.numero = 3;
    for (Tank* t : {&player1, &player2, &player3}) t->create(100, 100, 0);
    // The border walls, as round setup makes them: the wall test ends at an unused entry.
    wall[0].create(0, 25, 319, 27);
    wall[1].create(0, 197, 319, 199);
    wall[2].create(0, 27, 2, 197);
    wall[3].create(317, 27, 319, 197);
  }
  // The working directory belongs to the whole process, so it must be put back or later tests
  // would start in the temporary one.
  void TearDown() override { test::enter_dir(previous_); }

  static void add_wall(int16_t x, int16_t y, int16_t x2, int16_t y2) {
    // Entries 0 to 3 are the borders, so the first added wall is wall[4] and the next wall[5]. The
    // count goes up only after the entry is filled, because it is also the index.
    wall[4 + Map.walls].create(x, y, x2, y2);
    Map.walls = uint8_t(Map.walls + 1);
  }
  // A projectile of player 1 in slot `slot` at (x, y), flying in `dir`.
  static Ammus& flying(int slot, int16_t x, int16_t y, int16_t dir, uint8_t type = 0) {
    Ammus& a = player1.ammus[slot];
    // create adds 10 to both coordinates to reach a tank's centre, so 10 is taken off here: a
    // projectile wanted at (50, 100) is created from (40, 90). It also zeroes lentomatka, so a
    // test that needs a distance must set it after this call, and it counts a shot for player 1.
    a.create(int16_t(x - 10), int16_t(y - 10), dir, type, 1);
    a.color = 255;
    return a;
  }
  static uint8_t pixel(int x, int y) { return surface_memory(virseg)[uint16_t(y * 320 + x)]; }
  // Looks at every byte of virtscr, so a pixel drawn in an unexpected place fails the test too.
  static bool blank() {
    for (uint8_t b : virtscr)
      if (b != 0) return false;
    return true;
  }

  std::string previous_;
};

TEST_F(AmmusTest, CreateStartsAtTheTanksCentreAndCountsTheShot) {
  Ammus a;
  // A non-zero fill shows which fields create writes: lentomatka and moveindex have to become 0,
  // while color has to keep 0xEE.
  std::memset(&a, 0xEE, sizeof a);
  a.create(40, 50, 7, 3, 2);
  EXPECT_EQ(a.x, 50);
  EXPECT_EQ(a.y, 60);
  EXPECT_EQ(a.tx, 50);
  EXPECT_EQ(a.ty, 60);
  EXPECT_EQ(a.dir, 7);
  EXPECT_EQ(a.tyyppi, 3);
  EXPECT_EQ(a.numero, 2);
  EXPECT_EQ(a.lentomatka, 0);
  EXPECT_EQ(a.lennossa, 1);
  EXPECT_EQ(a.moveindex, 0);
  EXPECT_EQ(a.color, 0xEE) << "the caller sets the colour";

  // Owners outside 1-3 count nothing.
  int totals[3] = {0, 1, 0};  // the create above counted one for player 2
  // The second 3 shows that counts add up, and it comes after the three owners that must change
  // nothing. The totals end at 1, 2 and 2.
  for (int16_t n : {1, 2, 3, 0, 4, -1, 3}) {
    Ammus b;
    b.create(0, 0, 0, 0, n);
    if (n >= 1 && n <= 3) ++totals[n - 1];
    EXPECT_EQ(player1.laukaukset, totals[0]) << "owner " << n;
    EXPECT_EQ(player2.laukaukset, totals[1]) << "owner " << n;
    EXPECT_EQ(player3.laukaukset, totals[2]) << "owner " << n;
  }
}

TEST_F(AmmusTest, ShootTakesTheFirstFreeSlot) {
  Tank& t = player1;
  t.canDir = 5;
  t.ammus[0].lennossa = 1;
  t.shoot();
  EXPECT_EQ(t.ammus[1].lennossa, 1);
  EXPECT_EQ(t.ammus[1].color, 255);
  EXPECT_EQ(t.ammus[1].dir, 5);
  EXPECT_EQ(t.ammus[1].tyyppi, 0);
  EXPECT_EQ(t.ammus[1].numero, 1);
  EXPECT_EQ(t.laukaukset, 1);

  // One slot in use: a shot while it flies only uses up the gate's tick.
  Maxammo = 1;
  t.create(100, 100, 0);
  t.ammus[0].lennossa = 1;
  // Slot 1 is free but lies beyond Maxammo, so a search that ignored the setting would be caught
  // by taking it.
  t.ammus[1].lennossa = 0;
  // Differs from the 3 of SetUp, so a shottimer of 10 can only come from the shot tried here.
  Timer = 10;
  t.shoot();
  EXPECT_EQ(t.ammus[1].lennossa, 0);
  EXPECT_EQ(t.laukaukset, 1);
  EXPECT_EQ(t.shottimer, 10);
}

TEST_F(AmmusTest, WeaponTypesChooseSlotsAndKinds) {
  struct Case {
    uint8_t ase;
    bool slot0_busy;
    int slot;  // where the shot lands, -1 none
    uint8_t tyyppi;
  };
  const Case cases[] = {
      {0, false, 0, 0},  {3, false, 0, 3}, {3, true, 1, 3},
      {1, false, 0, 1},  {1, true, -1, 0},  // one grenade at a time, in slot 0 only
      {4, false, -1, 0},                    // a damaged kvor.cfg's weapon fires nothing
  };
  for (const Case& c : cases) {
    Tank& t = player2;
    t.ase = c.ase;
    t.create(100, 100, 0);
    for (Ammus& a : t.ammus) a.lennossa = 0;
    t.ammus[0].lennossa = c.slot0_busy ? 1 : 0;
    // Creating the tank again does not clear the shot count, so each case resets it.
    t.laukaukset = 0;
    t.shoot();
    // The gate is set even in the cases where no projectile leaves.
    EXPECT_EQ(t.shottimer, Timer) << "weapon " << int(c.ase);
    EXPECT_EQ(t.laukaukset, c.slot < 0 ? 0 : 1) << "weapon " << int(c.ase);
    for (int i = 0; i < MAXAMMO; ++i) {
      // A slot that was busy beforehand must still be in flight afterwards, so it is expected as
      // well as the new shot's.
      bool expected = i == c.slot || (i == 0 && c.slot0_busy);
      EXPECT_EQ(t.ammus[i].lennossa, expected ? 1 : 0) << "weapon " << int(c.ase) << " slot " << i;
    }
    if (c.slot >= 0) {
      EXPECT_EQ(t.ammus[c.slot].tyyppi, c.tyyppi);
      EXPECT_EQ(t.ammus[c.slot].color, 255);
    }
  }
}

TEST_F(AmmusTest, FlightStepsAndDrawsOncePerCall) {
  Bulletspeed = 3;
  Ammus& a = flying(0, 50, 100, 6);
  a.move();
  EXPECT_EQ(a.x, 53);
  EXPECT_EQ(a.y, 100);
  EXPECT_EQ(a.lentomatka, 3);
  EXPECT_EQ(pixel(53, 100), 255);
  EXPECT_EQ(pixel(52, 100), 0) << "drawn once, after the last step";
}

TEST_F(AmmusTest, FieldAndRangeTestsEndTheCallWithoutDrawing) {
  struct Case {
    int16_t x, y, dir, lentomatka;
    uint8_t speed;
    int16_t steps;  // steps made before the end
  };
  // The tests come before each step. With Maxrange 300 a distance of 300 ends the flight at once,
  // with no step, while 299 at speed 3 makes one step to 300 and ends before the second.
  const Case cases[] = {
      {320, 100, 6, 0, 1, 0},
      {0, 100, 18, 0, 1, 0},
      {100, 24, 0, 0, 1, 0},
      {100, 200, 12, 0, 1, 0},
      {318, 100, 6, 0, 3, 1},  // the right border's edge pushes it out to 320; the
                               // next test ends it
      {100, 100, 6, 300, 1, 0},
      {100, 100, 6, 299, 3, 1},
  };
  for (const Case& c : cases) {
    std::memset(virtscr, 0, sizeof virtscr);
    Bulletspeed = c.speed;
    Ammus& a = flying(0, c.x, c.y, c.dir);
    a.lentomatka = c.lentomatka;
    a.move();
    EXPECT_EQ(a.lennossa, 0) << c.x << "," << c.y;
    EXPECT_EQ(a.lentomatka, c.lentomatka + c.steps) << c.x << "," << c.y;
    EXPECT_TRUE(blank()) << "nothing drawn for " << c.x << "," << c.y;
  }
  // The last pixels inside the field still fly.
  Bulletspeed = 1;
  // x 1 and y 25 are the smallest values that pass, as the cases above end at x 0 and y 24. At
  // speed 1 there is one test, made before the step, so where the step leads does not matter.
  Ammus& a = flying(0, 1, 25, 6);
  a.move();
  EXPECT_EQ(a.lennossa, 1);
}

// A wall (50, 50)-(60, 60); each projectile takes one step onto it.
TEST_F(AmmusTest, ReboundsOnEveryEdgeAndCorner) {
  struct Case {
    const char* what;
    int16_t x, y, dir;
    int16_t hit_x, hit_y;  // the wall pixel reached
    int16_t new_dir, new_x, new_y;
  };
  // The new directions follow one rule for each pair of edges, modulo 24: top and bottom give 12 -
  // dir, left and right give 24 - dir. So 13 onto the top gives -1, which is 23, and 3 into the
  // left gives 21. Straight up the left column stays 0, and only the push from x 50 to 49 shows
  // the rebound.
  const Case cases[] = {
      {"down onto the top", 55, 49, 12, 55, 50, 0, 55, 49},
      {"down-right onto the top", 54, 49, 9, 55, 50, 3, 55, 49},
      {"13 onto the top", 56, 49, 13, 56, 50, 23, 56, 49},
      {"up onto the bottom", 55, 61, 0, 55, 60, 12, 55, 61},
      {"right into the left", 49, 55, 6, 50, 55, 18, 49, 55},
      {"up-right into the left", 49, 56, 3, 50, 55, 21, 49, 55},
      {"left into the right", 61, 55, 18, 60, 55, 6, 61, 55},
      {"top-left corner counts as left", 49, 49, 9, 50, 50, 15, 49, 50},
      {"bottom-left corner, up the left column", 50, 61, 0, 50, 60, 0, 49, 60},
      {"top-right corner counts as right", 61, 49, 15, 60, 50, 9, 61, 50},
      {"bottom-right corner counts as right", 61, 61, 21, 60, 60, 3, 61, 60},
  };
  add_wall(50, 50, 60, 60);
  for (const Case& c : cases) {
    Ammus& a = flying(0, c.x, c.y, c.dir);
    a.move();
    EXPECT_EQ(a.dir, c.new_dir) << c.what;
    EXPECT_EQ(a.x, c.new_x) << c.what;
    EXPECT_EQ(a.y, c.new_y) << c.what;
    // tx and ty keep the place before the last move. After a rebound the last move is the push out
    // of the wall, so they hold the wall pixel itself.
    EXPECT_EQ(a.tx, c.hit_x) << c.what;
    EXPECT_EQ(a.ty, c.hit_y) << c.what;
    EXPECT_EQ(a.lennossa, 1) << c.what;
    EXPECT_EQ(a.lentomatka, 1) << c.what;
  }
}

TEST_F(AmmusTest, OnAWallOnePixelHighTheBottomEdgeWins) {
  add_wall(70, 80, 90, 80);
  Ammus& a = flying(0, 75, 79, 12);
  a.move();
  EXPECT_EQ(a.dir, 0);
  // Both edges lie on row 80 and either one turns 12 into 0, so only y tells them apart: the top
  // would push to 79, the bottom to 81.
  EXPECT_EQ(a.y, 81) << "pushed out across the bottom edge";
}

TEST_F(AmmusTest, InsideAWallOffItsEdgesItPassesThrough) {
  add_wall(50, 50, 60, 60);
  Ammus& a = flying(0, 55, 56, 0);
  a.move();
  EXPECT_EQ(a.dir, 0);
  EXPECT_EQ(a.y, 55);
  EXPECT_EQ(a.tx, 55);
  // The step went from 56 to 55 and no push followed, so ty is still the starting row. A rebound
  // would have left 55 here.
  EXPECT_EQ(a.ty, 56) << "no rebound";
  EXPECT_EQ(a.lennossa, 1);
}

TEST_F(AmmusTest, TheWallTestStopsAtTheFirstUnusedEntry) {
  add_wall(0, 0, 1, 1);
  add_wall(50, 50, 60, 60);
  // Makes a gap in front of wall[5]. The shot is the first rebound case again, which turned to 0
  // and went back to row 49 when the wall was looked at.
  wall[4].kaytossa = 0;
  Ammus& a = flying(0, 55, 49, 12);
  a.move();
  EXPECT_EQ(a.dir, 12) << "wall[5] comes after an unused entry and is not looked at";
  EXPECT_EQ(a.y, 50);
}

TEST_F(AmmusTest, WithoutReboundsAWallEndsTheProjectile) {
  Kimmotus = 0;
  add_wall(50, 50, 60, 60);
  struct Case {
    uint8_t speed;
    int16_t drawn_x;
  };
  // lennossa is not looked at inside a call: the remaining steps carry it on.
  const Case cases[] = {{1, 50}, {2, 51}, {3, 52}};
  for (const Case& c : cases) {
    std::memset(virtscr, 0, sizeof virtscr);
    Bulletspeed = c.speed;
    Ammus& a = flying(0, 49, 55, 6);
    a.move();
    EXPECT_EQ(a.lennossa, 0) << "speed " << int(c.speed);
    EXPECT_EQ(a.x, c.drawn_x) << "speed " << int(c.speed);
    EXPECT_EQ(a.lentomatka, c.speed);
    EXPECT_EQ(pixel(c.drawn_x, 55), 255) << "speed " << int(c.speed);
  }
}

TEST_F(AmmusTest, GrenadeBursts) {
  struct Case {
    Tank* owner;
    uint8_t maxammo;
    std::vector<int> slots;  // fragment slots, in direction order 2, 4, ...
  };
  // A burst has at most eleven fragments, directions 2 to 22, and those without a free slot below
  // Maxammo are dropped. Player 1's fragments start at slot 1, so Maxammo 5 leaves slots 1 to 4
  // with directions 2 to 8, and Maxammo 1 leaves none. For the other players the first fragment
  // overwrites the grenade in slot 0.
  const Case cases[] = {
      {&player1, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {&player2, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {&player3, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {&player1, 1, {}},
      {&player2, 1, {0}},
      {&player1, 5, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Tank& t = *c.owner;
    Maxammo = c.maxammo;
    t.ase = 1;
    t.create(100, 100, 0);
    for (Ammus& a : t.ammus) a.lennossa = 0;
    t.laukaukset = 0;
    Ammus& g = t.ammus[0];
    g.create(90, 90, 6, 1, t.numero);
    g.color = 255;
    g.lentomatka = 150;
    g.move();
    std::string what = "player " + std::to_string(t.numero) + " Maxammo " + std::to_string(c.maxammo);
    // The grenade's own create counts one and each fragment another, so a full burst gives 1 + 11
    // = 12.
    EXPECT_EQ(t.laukaukset, 1 + int(c.slots.size())) << what;
    for (size_t f = 0; f < c.slots.size(); ++f) {
      const Ammus& a = t.ammus[c.slots[f]];
      EXPECT_EQ(a.lennossa, 1) << what << " fragment " << f;
      EXPECT_EQ(a.dir, 2 * int(f + 1)) << what << " fragment " << f;
      EXPECT_EQ(a.tyyppi, 0) << what;
      EXPECT_EQ(a.color, 255) << what;
    }
    if (t.numero == 1) {
      EXPECT_EQ(g.lennossa, 0) << what << ": the grenade stays out of flight";
      EXPECT_EQ(g.x, 101) << what << ": it still takes the call's step";
      EXPECT_EQ(g.lentomatka, 151) << what;
    } else {
      // The grenade became the first fragment and this call moved it one step.
      EXPECT_EQ(g.lentomatka, 1) << what;
      EXPECT_EQ(g.x, 101) << what << ": direction 2 moves x on its first step";
      EXPECT_EQ(g.y, 99) << what;
      EXPECT_EQ(g.tx, 100) << what;
      EXPECT_EQ(g.ty, 100) << what;
    }
    // Only slot 0 was moved, so the other fragments still stand where the grenade burst. Fragment
    // 0 is left out because for players 2 and 3 it is the one that moved.
    for (size_t f = 1; f < c.slots.size(); ++f) {
      EXPECT_EQ(t.ammus[c.slots[f]].x, 100) << what;
      EXPECT_EQ(t.ammus[c.slots[f]].y, 100) << what;
    }
  }
}

TEST_F(AmmusTest, AGrenadeBurstsAfterExactly150Steps) {
  struct Case {
    int16_t maxrange;
    bool bursts;
  };
  // The range test comes before the burst. With Maxrange 150 the call that finds 150 steps ends
  // the flight, while 151 lets the same call burst.
  const Case cases[] = {{300, true}, {151, true}, {150, false}, {100, false}};
  for (const Case& c : cases) {
    Maxrange = c.maxrange;
    Tank& t = player2;
    t.ase = 1;
    t.create(10, 90, 0);
    for (Ammus& a : t.ammus) a.lennossa = 0;
    t.laukaukset = 0;
    t.canDir = 6;
    t.shoot();
    Ammus& g = t.ammus[0];
    for (int frame = 0; frame < 150 && g.lennossa; ++frame) g.move();
    // Player 2's burst would have put a fragment of type 0 into this slot, so a type still 1 means
    // none has happened.
    EXPECT_EQ(g.tyyppi, 1) << "no burst within 150 steps, Maxrange " << c.maxrange;
    EXPECT_EQ(t.ammus[1].lennossa, 0);
    if (g.lennossa) g.move();
    EXPECT_EQ(t.laukaukset, c.bursts ? 12 : 1) << "Maxrange " << c.maxrange;
    EXPECT_EQ(t.ammus[10].lennossa, c.bursts ? 1 : 0) << "Maxrange " << c.maxrange;
  }
}

TEST_F(AmmusTest, AfterABurstPlayer1MayThrowAgainAtOnce) {
  for (Tank* t : {&player1, &player2}) {
    t->ase = 1;
    t->create(100, 100, 0);
    Ammus& g = t->ammus[0];
    g.create(90, 90, 6, 1, t->numero);
    g.lentomatka = 150;
    g.move();
    // Opens the gate, so that only slot 0 decides: player 1's grenade has left it free, while
    // player 2's first fragment is flying in it.
    t->shottimer = 0;
    int16_t before = t->laukaukset;
    t->shoot();
    EXPECT_EQ(t->laukaukset, t->numero == 1 ? before + 1 : before) << "player " << int(t->numero);
  }
}

TEST_F(AmmusTest, SteeringFollowsTheOwnersCannonAfter100Steps) {
  player1.canDir = 12;
  Ammus& a = flying(0, 100, 100, 6, 3);
  a.lentomatka = 100;
  a.move();
  EXPECT_EQ(a.x, 101) << "at 100 steps it still flies its own way";
  a.move();
  EXPECT_EQ(a.dir, 12);
  EXPECT_EQ(a.y, 101);
  EXPECT_EQ(a.x, 101);

  // A rebound holds for one step only: the next step takes the cannon direction again.
  player1.canDir = 6;
  add_wall(105, 50, 120, 150);
  Ammus& b = flying(1, 104, 100, 6, 3);
  // Past 100 steps already, so both calls below steer.
  b.lentomatka = 105;
  b.move();
  EXPECT_EQ(b.dir, 18);
  EXPECT_EQ(b.x, 104);
  b.move();
  EXPECT_EQ(b.dir, 18) << "the turn back is made before the step";
  // Without the turn back to 6 it would have flown on to 103.
  EXPECT_EQ(b.x, 104) << "back into the wall's edge and out again";

  // Fragments and other types never steer.
  Ammus& c = flying(2, 100, 100, 0, 0);
  c.lentomatka = 200;
  c.move();
  EXPECT_EQ(c.dir, 0);
}

TEST_F(AmmusTest, ReboundTable) {
  // suunta names the edge that was hit: 1 top, 2 bottom, 3 left, 4 right. dx and dy are the
  // one-pixel push outwards from that edge.
  struct Case {
    int16_t suunta, dir, new_dir, dx, dy;
  };
  const Case cases[] = {
      {1, 12, 0, 0, -1}, {1, 9, 3, 0, -1},  {2, 13, 23, 0, 1}, {2, 0, 12, 0, 1},  {1, 23, 13, 0, -1},
      {3, 6, 18, -1, 0}, {3, 3, 21, -1, 0}, {4, 0, 0, 1, 0},   {4, 12, 12, 1, 0}, {4, 18, 6, 1, 0},
  };
  for (const Case& c : cases) {
    Ammus a;
    a.x = 10;
    a.y = 40;
    a.dir = c.dir;
    a.kimmotus(c.suunta);
    EXPECT_EQ(a.dir, c.new_dir) << c.suunta << " " << c.dir;
    EXPECT_EQ(a.x, 10 + c.dx);
    EXPECT_EQ(a.y, 40 + c.dy);
  }
}

TEST_F(AmmusTest, DrawingOffTheFieldStaysInTheBuffer) {
  // A projectile through a wall's inside can stand just off the field when drawn.
  Ammus a;
  a.color = 7;
  a.x = -1;
  a.y = 0;
  a.draw();
  // Row 0 with x -1 gives offset -1, which wraps to 65535 in 16 bits.
  EXPECT_EQ(surface_memory(virseg)[0xFFFF], 7) << "16-bit offset, as DOS wrote it";
  a.x = 0;
  a.y = 200;
  a.draw();
  // 200 * 320 is 64000, the first offset after the 200 visible rows.
  EXPECT_EQ(surface_memory(virseg)[64000], 7) << "past the shown rows, inside the buffer";
}

}  // namespace
