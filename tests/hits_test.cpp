// Hit testing: projectiles and mines against the tanks, damage, hit counts and explosions.
#include "battle/hits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "game_support.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// The tests place projectiles or mines by coordinates, call testhits() and read the outcome from
// shared globals: the tanks' energia and osumat, a projectile's lennossa, a mine's kaytossa and
// the one explotion record. SetUp gives three tanks of different types 10 energy each and sets
// them far enough apart that no hit areas overlap. State carries over between calls, so the loops
// over cases restore what the case before may have changed.
class HitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    srandom15(5);
    Maxammo = 15;
    Suicide = 1;
    Usemine = 1;
    Player3 = 1;
    // The types differ so that an explosion's colours tell which tank was hit: 240 to 245 for
    // player 2's type, 224 to 229 for player 3's.
    Tanktype[0] = 0;
    Tanktype[1] = 1;
    Tanktype[2] = 2;
    Tank* tanks[3] = {&player1, &player2, &player3};
    // These are top left corners; the centres lie 10 further on both axes, at (50, 50), (150, 70)
    // and (250, 90), where many tests aim.
    const int16_t places[3][2] = {{40, 40}, {140, 60}, {240, 80}};
    for (int k = 0; k < 3; ++k) {
      tanks[k]->numero = uint8_t(k + 1);
      tanks[k]->maxammo = 15;
      tanks[k]->x = places[k][0];
      tanks[k]->y = places[k][1];
      tanks[k]->energia = 10;
    }
  }

  // A projectile of `owner` in slot `slot` at (x, y) that has flown `flown` steps.
  static Ammus& shot(Tank& owner, int slot, int16_t x, int16_t y, int16_t flown = 50) {
    Ammus& a = owner.ammus[slot];
    a.create(int16_t(x - 10), int16_t(y - 10), 0, 0, owner.numero);
    // Set after create, so that the distance asked for stands whatever create put there.
    a.lentomatka = flown;
    return a;
  }
  static void mine(int i, int16_t x, int16_t y) {
    miina[i] = Miina{x, y, 1};
    // The count only grows: mine(1, ...) makes it 2, and a lower slot placed later leaves it
    // alone.
    if (Map.mines <= i) Map.mines = uint8_t(i + 1);
  }
  static bool blank() {
    for (uint8_t b : virtscr)
      if (b != 0) return false;
    return true;
  }
};

// A hit needs both offsets strictly between 2 and 18. With player 2 at x 140, a projectile at x
// 142 flies on and one at 143 hits.
TEST_F(HitsTest, AProjectileHitsInsideTheOpenSquare) {
  struct Case {
    int16_t dx, dy;  // from the tank's (x, y)
    bool hits;
  };
  const Case cases[] = {
      {2, 10, false}, {3, 10, true},   {17, 10, true}, {18, 10, false}, {10, 2, false}, {10, 3, true},
      {10, 17, true}, {10, 18, false}, {3, 3, true},   {17, 17, true},  {2, 2, false},
  };
  for (const Case& c : cases) {
    player2.energia = 10;
    player1.osumat = 0;
    explotion.toiminnassa = 0;
    Ammus& a = shot(player1, 0, int16_t(player2.x + c.dx), int16_t(player2.y + c.dy));
    testhits();
    std::string what = "(+" + std::to_string(c.dx) + ", +" + std::to_string(c.dy) + ")";
    EXPECT_EQ(a.lennossa, c.hits ? 0 : 1) << what;
    EXPECT_EQ(player2.energia, c.hits ? 9 : 10) << what;
    EXPECT_EQ(player1.osumat, c.hits ? 1 : 0) << what;
    EXPECT_EQ(explotion.toiminnassa, c.hits ? 1 : 0) << what;
    if (c.hits) {
      EXPECT_EQ(explotion.tyyppi, 2);
      EXPECT_EQ(explotion.x[0], a.x) << "at the projectile";
      EXPECT_EQ(explotion.y[0], a.y);
      EXPECT_GE(explotion.color[0], 240) << "in the hit tank's colours";
      EXPECT_LE(explotion.color[0], 245);
    }
  }
}

// The projectile stands on player 1's own centre, so only the distance flown and Suicide decide:
// 10 steps is too few, 11 is enough, and without Suicide even 300 does nothing.
TEST_F(HitsTest, OwnFireOnlyAfterMoreThan10StepsAndWithSuicide) {
  struct Case {
    uint8_t suicide;
    int16_t flown;
    bool hits;
  };
  const Case cases[] = {{1, 10, false}, {1, 11, true}, {0, 11, false}, {0, 300, false}};
  for (const Case& c : cases) {
    Suicide = c.suicide;
    player1.energia = 10;
    Ammus& a = shot(player1, 0, 50, 50, c.flown);
    testhits();
    EXPECT_EQ(a.lennossa, c.hits ? 0 : 1) << int(c.suicide) << " " << c.flown;
    EXPECT_EQ(player1.energia, c.hits ? 9 : 10) << int(c.suicide) << " " << c.flown;
    EXPECT_EQ(player1.osumat, 0) << "own hits are never counted";
  }
}

// Unlike another tank's shot, the owner's own projectile is still tested against a tank with no
// energy. The energy must stay at 0 instead of going to -1.
TEST_F(HitsTest, ADestroyedTanksProjectileCanStillEndWhereItStood) {
  player1.energia = 0;
  Ammus& a = shot(player1, 3, 50, 50, 20);
  testhits();
  EXPECT_EQ(a.lennossa, 0);
  EXPECT_EQ(player1.energia, 0);
  EXPECT_EQ(explotion.toiminnassa, 1);
  EXPECT_EQ(explotion.tyyppi, 0) << "kind 0 replaces the kind 2 at once";
}

TEST_F(HitsTest, ATankOutOfTheRoundIsNotHit) {
  player2.energia = 0;
  Ammus& a = shot(player1, 0, 150, 70);
  testhits();
  EXPECT_EQ(a.lennossa, 1);
  EXPECT_EQ(player1.osumat, 0);
  EXPECT_EQ(explotion.toiminnassa, 0);
}

// Player 2's area covers x 143 to 157 and player 3's now 153 to 167, so x 155 lies in both, as
// does y 72. One projectile takes energy from each and counts as two hits.
TEST_F(HitsTest, OverlappingHitAreasAreBothHit) {
  player3.x = 150;
  player3.y = 65;
  Ammus& a = shot(player1, 0, 155, 72);
  testhits();
  EXPECT_EQ(a.lennossa, 0);
  EXPECT_EQ(player2.energia, 9);
  EXPECT_EQ(player3.energia, 9);
  EXPECT_EQ(player1.osumat, 2);
  EXPECT_GE(explotion.color[0], 224) << "the last hit's colours: player 3's type";
  EXPECT_LE(explotion.color[0], 229);

  // Without a third player, player 3 is neither a target nor a shooter.
  Player3 = 0;
  Ammus& b = shot(player1, 1, 155, 72);
  Ammus& c = shot(player3, 0, 50, 50);
  // Player 2 would still be a valid target at (155, 72); with it out, b can only stay in flight if
  // player 3 is skipped.
  player2.energia = 0;
  testhits();
  EXPECT_EQ(b.lennossa, 1);
  EXPECT_EQ(c.lennossa, 1);
  EXPECT_EQ(player3.energia, 9);
  EXPECT_EQ(player1.energia, 10);
}

// The shots form a ring: 2 at 1, 3 at 2 and 1 at 3. All three write the same explotion record, so
// its colours show which pair was tested last.
TEST_F(HitsTest, ShootersAndTargetsInTheirOrder) {
  // Each pair of tanks hit each other in one frame; each shooter's hits are counted.
  Ammus& a = shot(player2, 0, 50, 50);
  Ammus& b = shot(player3, 0, 150, 70);
  Ammus& c = shot(player1, 0, 250, 90);
  testhits();
  EXPECT_EQ(a.lennossa + b.lennossa + c.lennossa, 0);
  EXPECT_EQ(player1.osumat, 1);
  EXPECT_EQ(player2.osumat, 1);
  EXPECT_EQ(player3.osumat, 1);
  EXPECT_GE(explotion.color[0], 240) << "player 3's shot at player 2 is tested last";
  EXPECT_LE(explotion.color[0], 245);
}

TEST_F(HitsTest, TheLastHitDestroysWithALargeExplosion) {
  player2.energia = 1;
  shot(player1, 0, 150, 70);
  testhits();
  EXPECT_EQ(player2.energia, 0);
  EXPECT_EQ(explotion.tyyppi, 0);
  // Every particle starts from 7 before to 6 past the centre, which makes x 143 to 156 and y 63 to
  // 76.
  for (int i = 0; i < 150; ++i) {
    EXPECT_GE(explotion.x[i], 150 - 7);  // around the tank's centre (150, 70)
    EXPECT_LE(explotion.x[i], 150 + 6);
    EXPECT_GE(explotion.y[i], 70 - 7);
    EXPECT_LE(explotion.y[i], 70 + 6);
  }
}

// An energy of 3 ends at 0, not -5. A tank that survives leaves a kind 1 explosion at the mine, a
// destroyed one leaves kind 0. Each case arms slot 0 again, because the hit before it used the
// mine up.
TEST_F(HitsTest, MinesTakeEightAndNeverBelowZero) {
  struct Case {
    int16_t energy, left;
    int16_t kind;
  };
  const Case cases[] = {{20, 12, 1}, {9, 1, 1}, {8, 0, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    player2.energia = c.energy;
    mine(0, 150, 70);
    testhits();
    EXPECT_EQ(player2.energia, c.left) << c.energy;
    EXPECT_EQ(explotion.tyyppi, c.kind) << c.energy;
    EXPECT_EQ(miina[0].kaytossa, 0);
    if (c.kind == 1) {
      EXPECT_EQ(explotion.x[0], 150) << "at the mine";
      EXPECT_EQ(explotion.y[0], 70);
    }
  }
  EXPECT_EQ(player1.osumat + player2.osumat + player3.osumat, 0) << "mines are nobody's hits";
}

// The offsets must lie strictly between 3 and 17, one pixel less on each side than for
// projectiles. With player 1 at x 40, a mine at 43 stays armed and one at 44 goes off.
TEST_F(HitsTest, TheMineAreaIsSmaller) {
  struct Case {
    int16_t dx, dy;
    bool hits;
  };
  const Case cases[] = {{3, 10, false}, {4, 10, true}, {16, 10, true}, {17, 10, false},
                        {10, 3, false}, {10, 4, true}, {10, 16, true}, {10, 17, false}};
  for (const Case& c : cases) {
    player1.energia = 10;
    mine(0, int16_t(player1.x + c.dx), int16_t(player1.y + c.dy));
    testhits();
    EXPECT_EQ(player1.energia, c.hits ? 2 : 10) << c.dx << "," << c.dy;
    EXPECT_EQ(miina[0].kaytossa, c.hits ? 0 : 1) << c.dx << "," << c.dy;
  }
}

TEST_F(HitsTest, OnlyPlayers2And3ScatterPixels) {
  mine(0, 50, 50);  // under player 1
  testhits();
  EXPECT_EQ(player1.energia, 2);
  EXPECT_TRUE(blank());

  mine(1, 150, 70);  // under player 2
  srandom15(99);
  uint8_t expected[SURFACE_BYTES] = {};
  // Separate statements fix the order of the random draws; inside one expression the compiler
  // could choose it. A later pixel overwrites an earlier one on the same spot, as it does on the
  // screen.
  for (int n = 0; n < 30; ++n) {
    uint8_t colour = uint8_t(76 + random(2));
    int y = 70 - 10 + random(20);
    int x = 150 - 10 + random(20);
    expected[y * 320 + x] = colour;
  }
  // The same seed replays the same numbers, so the scatter has to take the first draws after it.
  // The whole surface can be compared because player 1's mine left it blank.
  srandom15(99);
  testhits();
  EXPECT_EQ(player2.energia, 2);
  EXPECT_EQ(std::memcmp(virtscr, expected, sizeof expected), 0) << "colour, then y, then x";
}

// The mine lies at offset (15, 13) from player 2 and (10, 11) from player 3, inside both areas. It
// must stay live until every tank has been tested, or the second would lose nothing.
TEST_F(HitsTest, TwoTanksOnOneMineBothLose) {
  player3.x = 145;
  player3.y = 62;
  mine(0, 155, 73);
  testhits();
  EXPECT_EQ(player2.energia, 2);
  EXPECT_EQ(player3.energia, 2);
  EXPECT_EQ(miina[0].kaytossa, 0);
  EXPECT_GE(explotion.color[0], 224) << "player 3 was the last";
}

TEST_F(HitsTest, MinesOnlyWithUsemineAndAThirdPlayerOnlyWithPlayer3) {
  Usemine = 0;
  mine(0, 50, 50);
  testhits();
  EXPECT_EQ(player1.energia, 10);
  EXPECT_EQ(miina[0].kaytossa, 1) << "stays armed";
  Usemine = 1;
  Player3 = 0;
  mine(1, 250, 90);  // under player 3
  testhits();
  EXPECT_EQ(player1.energia, 2) << "armed again once switched back on";
  EXPECT_EQ(player3.energia, 10);
  EXPECT_EQ(miina[1].kaytossa, 1);
  miina[0].kaytossa = 0;
  // Player 3 is back in the game but has no energy, so this checks the energy condition apart from
  // the Player3 switch tested above.
  player3.energia = 0;
  Player3 = 1;
  testhits();
  EXPECT_EQ(miina[1].kaytossa, 1) << "a tank out of the round sets nothing off";
}

}  // namespace
