// The results, map info and about screens: their texts, the winner's count, what follows OK.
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

// Drives the results, map info and about screens on a headless machine and reads what they drew
// back from a screenshot. Each test sets the global game state, queues a script of timed input and
// then calls the screen, which blocks until that input closes it, so the script must be queued
// first. Pixel checks look for a text at an exact place and colour; the rest check win counts,
// elapsed headless time, the pointer's level and whether a new round began.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    // Taken before the move into the game copy, since TearDown returns to it.
    previous_ = std::filesystem::current_path().string();
    test::enter_game_copy();
    grafx();
    install_services();
    // Needs the game copy as current directory, because the font is named without a path. A
    // failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(setsystem("system.fnt", virseg), 1);
    sysfont.vali = 1;
    loadpalette("kvor.pal", palette);
    setpalette(palette);
    std::strcpy(Map.name, "Kaksi muuria");
  }
  void TearDown() override {
    remove_services();
    test::enter_dir(previous_);
  }

  // Runs a screen while a script takes a shot of it and then holds Esc; returns the shot.
  std::vector<uint8_t> shoot(void (*screen)()) {
    EXPECT_EQ(headless::run_script("wait 0.5\nshot screen.png\ntap 1 0.05\n"), "");
    screen();
    while (headless::script_pending()) headless::advance(0.05);  // Esc is up again
    test::IndexedPng png;
    EXPECT_TRUE(test::read_indexed_png("screen.png", &png));
    // 320 x 200 pixels, so that later indexing stays in bounds even when the shot could not be
    // read.
    png.pixels.resize(64000);
    return png.pixels;
  }

  std::string previous_;
};

// The line stands at (x, y) and nothing else in its colour on those rows of the panel.
bool shows(const std::vector<uint8_t>& screen, int x, int y, const char* text, int colour, int x1 = 95,
           int x2 = 225) {
  return test::shows_text(screen.data(), x, y, text, colour, x1, x2);
}

// Both row limits are inclusive. Rows 122 to 145 hold the third player's block: its name at 122
// and the last line at 138, 8 pixels high.
bool blank(const std::vector<uint8_t>& screen, int y1, int y2, int colour) {
  for (int row = y1; row <= y2; ++row)
    for (int col = 95; col <= 225; ++col)
      if (screen[row * 320 + col] == colour) return false;
  return true;
}

// Leaves voitot alone, so a test that needs earlier wins sets them itself.
void stats(Tank& t, int16_t energia, int16_t osumat, int16_t laukaukset) {
  t.energia = energia;
  t.osumat = osumat;
  t.laukaukset = laukaukset;
}

TEST_F(ScreensTest, ResultsNameTheWinnerTheTimeAndTheHitPercentages) {
  Playmode = 1, Rounds = 4, kierros = 4;  // the last round: the screen stays after OK
  stats(player1, 3, 1, 3);
  stats(player2, 0, 8, 8);
  player1.voitot = 2;
  player2.voitot = 5;
  // At about 18.2 ticks a second, 1092 ticks are exactly 60 seconds; the 1091 of the next test
  // give 59.9, shown as 59 because seconds are cut, not rounded.
  Timer = 1092;
  std::vector<uint8_t> s = shoot(drawstat);
  EXPECT_TRUE(shows(s, 98, 35, "Kaksi muuria", 1));
  EXPECT_TRUE(shows(s, 98, 45, "Kierroksen 4/4 voittaja: Pelaaja 1", 1));
  EXPECT_TRUE(shows(s, 100, 57, "Aika 1 min 0 sek", 252));
  EXPECT_TRUE(shows(s, 100, 70, "Pelaaja 1", 252));
  EXPECT_TRUE(shows(s, 105, 78, "Laukaukset: 3", 252));
  EXPECT_TRUE(shows(s, 105, 86, "Osumaprosentti: 33.3%", 252));
  EXPECT_TRUE(shows(s, 100, 96, "Pelaaja 2", 252));
  EXPECT_TRUE(shows(s, 105, 112, "Osumaprosentti: 100.0%", 252));
  EXPECT_TRUE(blank(s, 122, 145, 252));  // no third player
  // Only the winner's count grows, by one from 2 to 3.
  EXPECT_EQ(player1.voitot, 3);
  EXPECT_EQ(player2.voitot, 5);
}

TEST_F(ScreensTest, ResultsWithoutAWinnerAndWithoutShotsOrHits) {
  Playmode = 1, Rounds = 2, kierros = 2;
  stats(player1, 0, 0, 0);
  stats(player2, 0, 0, 5);
  // Energy left over must not make an absent player the winner.
  stats(player3, 9, 4, 8);  // out of the game with Player3 = 0
  Timer = 1091;
  std::vector<uint8_t> s = shoot(drawstat);
  EXPECT_TRUE(shows(s, 98, 45, "Kierroksella 2 ei voittajaa", 1));
  EXPECT_TRUE(shows(s, 100, 57, "Aika 0 min 59 sek", 252));
  EXPECT_TRUE(shows(s, 105, 86, "Osumaprosentti: 0%", 252));
  EXPECT_TRUE(shows(s, 105, 112, "Osumaprosentti: 0%", 252));
  EXPECT_TRUE(blank(s, 122, 145, 252));
  EXPECT_EQ(player1.voitot + player2.voitot + player3.voitot, 0);
}

TEST_F(ScreensTest, ResultsOfThreePlayersAndOfAnEndlessGame) {
  // With Playmode 0 the title shows the round number without a total. A new round follows the
  // screen, so the count checked at the end must also survive that.
  Player3 = 1, Playmode = 0, kierros = 12;
  stats(player1, 0, 2, 6);
  stats(player2, 0, 0, 0);
  stats(player3, 40, 3, 8);
  Timer = 18200;
  std::vector<uint8_t> s = shoot(drawstat);
  EXPECT_TRUE(shows(s, 98, 45, "Kierroksen 12 voittaja: Pelaaja 3", 1));
  EXPECT_TRUE(shows(s, 100, 57, "Aika 16 min 40 sek", 252));
  EXPECT_TRUE(shows(s, 100, 122, "Pelaaja 3", 252));
  EXPECT_TRUE(shows(s, 105, 130, "Laukaukset: 8", 252));
  EXPECT_TRUE(shows(s, 105, 138, "Osumaprosentti: 37.5%", 252));
  EXPECT_EQ(player3.voitot, 1);
}

TEST_F(ScreensTest, OnlyTheLastRoundOfAFixedGameReturnsWithoutANewRound) {
  const struct {
    uint8_t playmode;
    uint8_t rounds;
    int16_t kierros;
    // The last case is past the final round, 3 of 2, and still starts a new one: only equality of
    // kierros and Rounds ends a fixed game.
    bool newround;
  } cases[] = {{1, 3, 1, true}, {1, 3, 2, true}, {1, 3, 3, false}, {0, 3, 3, true}, {1, 2, 3, true}};
  for (const auto& c : cases) {
    Playmode = c.playmode, Rounds = c.rounds, kierros = c.kierros;
    stats(player1, 5, 0, 0);
    stats(player2, 0, 0, 0);
    // The clock only counts up from here unless a new round resets it, so a value below 5000
    // proves the reset.
    Timer = 5000;
    ASSERT_EQ(headless::run_script("wait 0.2\ntap 1 0.05\n"), "");
    drawstat();
    while (headless::script_pending()) headless::advance(0.05);
    // A new round starts its clock at 1; the fade-in after it takes well under 5000 ticks.
    EXPECT_EQ(Timer < 5000, c.newround) << int(c.playmode) << " " << int(c.rounds) << " " << c.kierros;
    EXPECT_EQ(machine::mouse_level(), -1);  // entered and left with the pointer hidden
  }
}

TEST_F(ScreensTest, OkClosesTheResults) {
  // The last round again, so the time measured holds no new round's setup or fade-in.
  Playmode = 1, Rounds = 1, kierros = 1;
  stats(player1, 5, 0, 0);
  ASSERT_EQ(headless::run_script("wait 0.5\nclick 160 160\n"), "");
  double start = headless::now();
  drawstat();
  EXPECT_LT(headless::now() - start, 2.0);
  EXPECT_FALSE(headless::script_pending());
}

TEST_F(ScreensTest, MapInfoShowsTheMapsFileAndCounts) {
  std::strcpy(mapfile, "MUURI.MAP");
  Map.surface = 2, Map.walls = 35, Map.bushes = 40, Map.mines = 20;
  std::vector<uint8_t> s = shoot(info);
  EXPECT_TRUE(shows(s, 100, 35, "Kaksi muuria", 252));
  EXPECT_TRUE(shows(s, 100, 55, "Tiedosto: MUURI.MAP", 252));
  EXPECT_TRUE(shows(s, 100, 65, "Maasto: 2", 252));
  // \x84 is ä in the DOS code page 437.
  EXPECT_TRUE(shows(s, 100, 75, "Seini\x84: 35", 252));
  EXPECT_TRUE(shows(s, 100, 85, "Pensaita: 40", 252));
  EXPECT_TRUE(shows(s, 100, 95, "Miinoja: 20", 252));
  EXPECT_EQ(machine::mouse_level(), -1);
}

TEST_F(ScreensTest, EscHeldWhenInfoOpensClosesItAtOnce) {
  headless::key_down(1);
  // Lets the key press reach the keyboard service before the screen opens.
  headless::advance(0.05);
  double start = headless::now();
  info();
  EXPECT_LT(headless::now() - start, 0.1);
  headless::key_up(1);
}

TEST_F(ScreensTest, AboutRollsDownItsPanelWithTheVersionAndCenteredCredits) {
  drawmain();
  // The pointer has to be shown beforehand, as about is expected to return with it at level 0,
  // unlike the other two screens.
  resetmouse();
  mouseon();
  std::vector<uint8_t> s = shoot(about);
  EXPECT_EQ(machine::mouse_level(), 0);  // returns with the pointer shown
  // The panel's side columns, 90 to 91 and 229 to 230, are sampled from row 36 to row 136; the two
  // checks after this find rows 35 and 137 outside it.
  for (int y : {36, 37, 100, 136})
    for (int x : {90, 91, 229, 230}) EXPECT_EQ(s[y * 320 + x], 62) << x << "," << y;
  EXPECT_NE(s[35 * 320 + 100], 62);
  EXPECT_NE(s[137 * 320 + 100], 62);
  EXPECT_TRUE(shows(s, 213, 67, "1.0", 145, 200, 230));
  // Each credit line is centred on column 160 in colour 169.
  int lines = 0;
  for (int y : {75, 85}) {
    int left = 320, right = -1;
    for (int row = y; row < y + 8; ++row)
      for (int col = 90; col <= 230; ++col)
        if (s[row * 320 + col] == 169) left = std::min(left, col), right = std::max(right, col);
    // Without this an empty line would pass as centred: (320 - 1) / 2 is 159, one off 160.
    // Skipping it makes the count of lines fail instead.
    if (right < 0) continue;
    ++lines;
    EXPECT_LE(std::abs((left + right) / 2 - 160), 2) << y;
    // The scan includes columns 90 and 230, so text touching either edge of the panel is caught
    // here.
    EXPECT_GT(left, 90);
    EXPECT_LT(right, 230);
  }
  EXPECT_EQ(lines, 2);
}

}  // namespace
