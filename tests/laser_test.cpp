// The laser colour counter: one for the whole program, so this suite runs alone in its process.
#include <gtest/gtest.h>

#include <string>

#include "battle/tank.h"
#include "state.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

TEST(Laser, ColoursRunFromZeroThrough244To240SharedByAllTanks) {
  test::fresh_machine();
  reset_state();
  virseg = segment_of(virtscr);
  std::string previous = test::enter_dir(test::temp_dir());
  Maxammo = 50;
  Timer = 1;
  player1.numero = 1;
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
  test::enter_dir(previous);
}

}  // namespace
