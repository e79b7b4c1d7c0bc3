// Pads: a player's pad holds that player's keys, so the battle, the key table and a
// replay's tape all see it as the keyboard.
#include <gtest/gtest.h>

#include "battle/controls.h"
#include "flow/services.h"
#include "game_support.h"
#include "headless.h"
#include "machine.h"

namespace {

// The tests set a pad's mask of held buttons, run machine::poll() and read the result in key[] and
// through keyboard_controls(). set_gamepad counts players from 1, while up[] and sh[] count from
// 0. TearDown empties the pads and polls once more while the services are still installed, so held
// keys are let go first.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    install_services();
    set_default_settings();
    setplayerkeys();
  }
  void TearDown() override {
    for (int p = 1; p <= 3; ++p) headless::set_gamepad(p, 0);
    machine::poll();
    remove_services();
  }
};

TEST_F(GamepadTest, APadHoldsItsPlayersKeysAndLetsThemGo) {
  using namespace controls;
  headless::set_gamepad(2, machine::kPadForward | machine::kPadFire);
  machine::poll();
  EXPECT_EQ(key[up[1]], 1);
  EXPECT_EQ(key[sh[1]], 1);
  EXPECT_EQ(key[up[0]], 0);
  EXPECT_EQ(keyboard_controls(player2), kForward | kFire);
  EXPECT_EQ(keyboard_controls(player1), 0);

  // The mask replaces the pad's whole state, so Forward and Fire come up in the same poll that
  // presses Cannon and Left.
  headless::set_gamepad(2, machine::kPadCannon | machine::kPadLeft);
  machine::poll();
  EXPECT_EQ(keyboard_controls(player2), kCannon | kLeft);

  headless::set_gamepad(2, 0);
  machine::poll();
  EXPECT_EQ(keyboard_controls(player2), 0);
}

TEST_F(GamepadTest, NewKeysOnTheSetupScreenGoToThePadToo) {
  up[2] = 0x11;  // W
  setplayerkeys();
  headless::set_gamepad(3, machine::kPadForward);
  machine::poll();
  EXPECT_EQ(key[0x11], 1);
  EXPECT_EQ(keyboard_controls(player3), controls::kForward);
}

}  // namespace
