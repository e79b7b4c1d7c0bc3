// The frame loop: one battle frame's layers and status line, and whole games played headless.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/hits.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/round_screens.h"
#include "flow/services.h"
#include "game_support.h"
#include "headless.h"
#include "machine.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string filled(size_t n, int value) { return std::string(n, char(value)); }

// A game directory of its own with the one map given.
class PeliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = std::filesystem::current_path().string();
    test::enter_game_copy();
    std::filesystem::remove_all("maps");
    std::filesystem::create_directory("maps");
    std::filesystem::create_directories("gfx");
    grafx();
    ASSERT_EQ(setsystem("system.fnt", virseg), 1);
    sysfont.vali = 1;
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    loadcfg();
    Randommap = 0, Selectedmap = 0;
  }
  void TearDown() override {
    if (installed_) remove_services();
    test::enter_dir(previous_);
  }

  void map(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"KVOR 1.0 MAP", "NAME", "Testi"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("END");
    test::write_file("maps/test.map", crlf(lines));
    MAPS = 1;
  }

  // Plays from the main menu's call on, with the script as the players' hands; false
  // when the script ran out before the game was over.
  bool play(const std::string& script) {
    install_services();
    installed_ = true;
    EXPECT_EQ(headless::run_script(script, true), "");
    try {
      uusipeli();
      peli();
    } catch (const machine::WindowClosed&) {
      ADD_FAILURE() << "still playing at " << headless::now() << " s, round " << kierros;
      return false;
    }
    return true;
  }

  bool installed_ = false;
  std::string previous_;
};

// Player 2 and 3 stand in player 1's line of fire, player 3 nearer.
const std::vector<std::string> kLine = {"PLAYER1", "150",     "140", "PLAYER2", "150",
                                        "10",      "PLAYER3", "150", "75"};

// Player 1 holds fire; OK is clicked every second once the battle has had time.
std::string fire_and_ok(int seconds) {
  std::string s = "down 0x1D\n";
  for (int i = 0; i < seconds; ++i) s += "wait 1\nclick 160 160 0.05\n";
  return s;
}

TEST_F(PeliTest, ATwoPlayerRoundEndsWithTheKillAndTheResults) {
  map(kLine);
  Playmode = 1, Rounds = 1, Player3 = 0;
  Energia[0] = Energia[1] = 5;
  ASSERT_TRUE(play(fire_and_ok(30)));
  EXPECT_EQ(kierros, 1);
  EXPECT_EQ(player2.energia, 0);
  EXPECT_EQ(player1.energia, 5);
  EXPECT_EQ(player1.osumat, 5);  // a destroyed tank takes no more hits
  EXPECT_GT(player1.laukaukset, 5);
  EXPECT_EQ(player1.voitot, 1);
  EXPECT_EQ(player2.voitot, 0);
  EXPECT_EQ(player3.energia, Energia[2]);  // stood in the way, yet took no part
}

TEST_F(PeliTest, AThreePlayerRoundGoesOnUntilTheSecondTankIsOut) {
  map(kLine);
  Playmode = 1, Rounds = 1, Player3 = 1;
  Energia[0] = Energia[1] = Energia[2] = 5;
  ASSERT_TRUE(play(fire_and_ok(40)));
  EXPECT_EQ(kierros, 1);
  EXPECT_EQ(player3.energia, 0);
  EXPECT_EQ(player2.energia, 0);
  EXPECT_EQ(player1.osumat, 10);
  EXPECT_EQ(player1.voitot, 1);
}

TEST_F(PeliTest, AFixedGameOfTwoRoundsEndsAfterTheSecondResults) {
  map(kLine);
  Playmode = 1, Rounds = 2, Player3 = 0;
  Energia[0] = Energia[1] = 5;
  ASSERT_TRUE(play(fire_and_ok(60)));
  EXPECT_EQ(kierros, 2);
  EXPECT_EQ(player1.voitot, 2);
  EXPECT_EQ(player1.osumat, 5);             // counted from 0 again in the second round
  EXPECT_TRUE(headless::script_pending());  // it left on its own, before the script ended
}

TEST_F(PeliTest, F1DropsTheRoundUncountedAndEscLeaves) {
  map(kLine);
  Playmode = 0, Player3 = 0;
  Energia[0] = Energia[1] = 75;
  ASSERT_TRUE(play("down 0x1D\nwait 3\nup 0x1D\ntap 0x3B 0.05\nwait 2\ntap 1\nwait 2\n"));
  EXPECT_EQ(kierros, 0);
  EXPECT_EQ(player1.laukaukset, 0);  // the shots of the dropped round are gone
  EXPECT_EQ(player2.energia, 75);
  EXPECT_LT(headless::now(), 8.0);
}

uint8_t px(int x, int y) { return virtscr[y * 320 + x]; }

// One frame on a flat ground (colour 11) with solid one-colour pictures.
class FrameTest : public PeliTest {
 protected:
  void SetUp() override {
    PeliTest::SetUp();
    test::write_file("gfx/tausta.gfx", filled(3 * 64000, 11));
    test::write_file("gfx/tankki.gfx", filled(9600, 100) + filled(9600, 101) + filled(9600, 102));
    test::write_file("gfx/tykki.gfx", filled(6144, 50));
    test::write_file("gfx/objektit.gfx", filled(400, 77));
    // Player 1 stands half in the first bush; player 2 in the open.
    map({"PLAYER1", "50", "80", "PLAYER2", "200", "80", "PLAYER3", "250", "140", "BUSHES", "2", "BUSH", "60",
         "75", "BUSH", "100", "20", "MINES", "2"});
    Energia[0] = 7, Energia[1] = 9, Energia[2] = 11;
    Player3 = 0, Usebush = 1, Usemine = 1, Showrefresh = 0;
    uusipeli();
    miina[0] = {150, 60, 1};
    miina[1] = {170, 60, 0};  // gone off
  }
};

TEST_F(FrameTest, MinesTanksBushesAndTheStatusLineInTheirOrder) {
  world.refresh = Refresh{0, 0, ""};
  battle_frame(keyboard_source().controls());
  EXPECT_EQ(px(150, 60), 212);
  EXPECT_EQ(px(150, 61), 212);
  EXPECT_GE(px(151, 61), 240);
  EXPECT_LE(px(151, 61), 245);
  EXPECT_EQ(px(151, 62), 213);
  EXPECT_EQ(px(152, 62), 213);
  EXPECT_EQ(px(151, 60), 11);
  EXPECT_EQ(px(170, 60), 11);
  EXPECT_EQ(px(171, 61), 11);
  // Player 1 (x 50-69, rows 106-125) under the bush at 60 (rows 101-120) wherever they meet.
  EXPECT_EQ(px(65, 110), 77);
  EXPECT_EQ(px(51, 107), 100);
  EXPECT_EQ(px(65, 124), 100);
  EXPECT_EQ(px(205, 106), 101);
  EXPECT_EQ(px(210, 112), 50);
  EXPECT_EQ(px(255, 166), 11);  // player 3 takes no part
  EXPECT_TRUE(test::shows_text(virtscr, 30, 3, "Energia: 7", 0, 28, 105));
  EXPECT_TRUE(test::shows_text(virtscr, 30, 12, "Voitot: 0", 0, 28, 105));
  EXPECT_TRUE(test::shows_text(virtscr, 137, 3, "Energia: 9", 0, 135, 212));
  EXPECT_TRUE(test::shows_text(virtscr, 137, 12, "Voitot: 0", 0, 135, 212));
  for (int i = 0; i < 320 * 25; ++i) {
    if (i % 320 >= 240) {
      ASSERT_NE(virtscr[i], 0) << "player 3's status at " << i % 320;
    }
  }

  Usemine = 0;
  Player3 = 1;
  player1.energia = 0;
  player3.voitot = 4;
  battle_frame(keyboard_source().controls());
  EXPECT_EQ(px(150, 60), 11);
  EXPECT_EQ(px(55, 110), 11);  // out of the round: not drawn
  EXPECT_EQ(px(255, 166), 102);
  EXPECT_TRUE(test::shows_text(virtscr, 30, 3, "Energia: 0", 0, 28, 105));
  EXPECT_TRUE(test::shows_text(virtscr, 244, 3, "Energia: 11", 0, 242, 319));
  EXPECT_TRUE(test::shows_text(virtscr, 244, 12, "Voitot: 4", 0, 242, 319));
}

TEST_F(FrameTest, TheFrameRateIsMeasuredOver28FramesIn16BitTicks) {
  Showrefresh = 1;
  world.refresh = Refresh{0, 0, ""};
  Timer = 100;
  for (int i = 0; i < 28; ++i) battle_frame(keyboard_source().controls());
  // The first window starts from 0 and gives no rate.
  for (int i = 0; i < 320 * 8; ++i) ASSERT_NE(virtscr[30 * 320 + i], 0);
  Timer = 100 + 65536 + 10;  // 10 ticks apart in 16 bits
  for (int i = 0; i < 28; ++i) battle_frame(keyboard_source().controls());
  EXPECT_TRUE(test::shows_text(virtscr, 5, 30, "51.0", 0, 3, 60));
}

}  // namespace
