// The program-wide state: one reset puts every object back, so the program then plays
// exactly as a fresh process does.
#include "state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "flow/flow.h"
#include "flow/services.h"
#include "game_support.h"

namespace {

// Title, menu, a battle on a random map with both players driving and shooting, back
// to the menu and out; a shot at every stage, named with `prefix`.
std::string script(const std::string& prefix) {
  return "wait 1.5\nshot " + prefix + "title.png\ntap 0x39\nwait 2\nshot " + prefix +
         "menu.png\ntap 0x3B\nwait 2.5\nshot " + prefix +
         "round.png\ndown 0x48\ndown 0x1D\ndown 0x20\ndown 0x38\nwait 1.5\nup 0x1D\nup 0x38\n"
         "down 0x4D\ndown 0x1F\nwait 1\nshot " +
         prefix + "battle.png\nup 0x48\nup 0x20\nup 0x4D\nup 0x1F\ntap 1\nwait 2\nshot " + prefix +
         "back.png\ntap 1\nwait 2\n";
}
const char* const kShots[] = {"title.png", "menu.png", "round.png", "battle.png", "back.png"};

int run_in_process(const std::string& script_file) {
  std::vector<std::string> args = {"kvor", "--headless", "--script", script_file, "--seed", "3"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return kvor_main(int(argv.size()), argv.data());
}

// Every control held, every frame.
class Stuck : public ControlSource {
 public:
  FrameInput controls() override { return {{controls::kAll, controls::kAll, controls::kAll}}; }
};

// Leaves a mark on every program-wide object that a game or a test could change.
void dirty_everything() {
  static Stuck stuck;
  static Surface other;
  Playmode = 1, Rounds = 9, Selectedmap = 2, Randommap = 0, Maxammo = 3, Maxrange = 77, MAPS = 1;
  Bulletspeed = 3, Player3 = 1, Kimmotus = 0, Suicide = 0, Usemine = 0, Usebush = 0, SaveSettings = 0;
  Energia[0] = 5, Tanktype[1] = 2, Weapon[2] = 3, up[0] = 0x10, sh[2] = 0x11;
  world.laser_color = 7, world.random_state = 12345, world.kierros = 4, Timer = 999;
  player1.energia = 3, wall[10].create(1, 2, 3, 4), Map.walls = 9, explotion.toiminnassa = 1;
  palette[5] = 9, virtscr[100] = 1, tausta[200] = 2;
  segment_of(other);  // the next buffers get other handles
  virseg = segment_of(virtscr), taustaseg = segment_of(tausta);
  key.set(0x39, 1), lastkey = 0x39, kavail = 1;
  VALKOINEN = 3, VirSeg = 7, sysfont.vali = 5;
  MinX = 10, MinY = 20, MaxX = 100, MaxY = 90;
  wallindex_on = false;
  set_control_source(&stuck);
}

TEST(ResetState, ThenTheProgramPlaysAsAFreshProcessDoes) {
  std::string dir = test::enter_game_copy();
  test::write_file("fresh.script", script("fresh-"));
  test::write_file("reset.script", script("reset-"));
  test::write_file("again.script", script("again-"));
  ASSERT_EQ(std::system("./kvor --headless --script fresh.script --seed 3 >/dev/null 2>&1"), 0);

  // After a whole game in this process and a mark on everything else besides.
  test::fresh_machine();
  reset_state();
  ASSERT_EQ(run_in_process("again.script"), 0);
  dirty_everything();
  reset_state();
  ASSERT_EQ(run_in_process("reset.script"), 0);

  for (const char* shot : kShots) {
    std::string fresh = test::read_file(std::string("fresh-") + shot);
    ASSERT_FALSE(fresh.empty()) << shot;
    EXPECT_EQ(test::read_file(std::string("again-") + shot), fresh) << shot;
    EXPECT_EQ(test::read_file(std::string("reset-") + shot), fresh) << shot;
  }
  EXPECT_NE(test::read_file("fresh-round.png"), test::read_file("fresh-battle.png")) << "the battle ran";
}

// Each object on its own: after the reset it holds what a fresh process starts with.
TEST(ResetState, PutsEveryObjectBackToItsStartValue) {
  dirty_everything();
  reset_state();
  EXPECT_EQ(Playmode, 0);
  EXPECT_EQ(Maxammo, 0);
  EXPECT_EQ(Energia[0], 75);
  EXPECT_EQ(Tanktype[1], 1);
  EXPECT_EQ(up[0], 0);
  EXPECT_EQ(world.laser_color, 0);
  EXPECT_EQ(world.random_state, 1u);
  EXPECT_EQ(Timer, 0);
  EXPECT_EQ(wall[10].kaytossa, 0);
  EXPECT_EQ(palette[5], 0);
  EXPECT_EQ(virtscr[100], 0);
  EXPECT_EQ(tausta[200], 0);
  EXPECT_EQ(virseg, 0);
  EXPECT_EQ(key.raw(0x39), 0);
  EXPECT_EQ(int16_t(lastkey), 0);
  EXPECT_EQ(uint8_t(kavail), 0);
  EXPECT_EQ(VALKOINEN, 15);
  EXPECT_EQ(VirSeg, 0u);
  EXPECT_EQ(sysfont.vali, 0);
  EXPECT_EQ(MinX, 0);
  EXPECT_EQ(MinY, 0);
  EXPECT_EQ(MaxX, 319);
  EXPECT_EQ(MaxY, 199);
  EXPECT_TRUE(wallindex_on);
  EXPECT_EQ(&control_source(), &keyboard_source());
  static Surface first;
  EXPECT_EQ(segment_of(first), 0x1000) << "handles are given anew from the first";
}

}  // namespace
