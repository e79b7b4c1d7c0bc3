// Round setup: the map choice, the background, the tanks' round values and the mines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/hits.h"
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

namespace {

// Ends every line with CR LF, the last included, so the text closes the way a line-by-line reader
// expects.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string filled(size_t n, int value) { return std::string(n, char(value)); }

// Ground of surface s is colour 10 + s; hull pictures of type t colour 100 + t, cannons
// colour 50, the bush colour 77. Every picture is solid, so where it lands is plain.
constexpr int kCannon = 50;
constexpr int kBush = 77;

// Gives each test a fresh world and a working directory of flat-coloured pictures but no map
// files; a test writes its own maps, then calls uusipeli and inspects the globals. TearDown goes
// back to the directory the test started from.
class RoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = test::enter_dir(test::temp_dir());
    // The walk through maps and gfx has to come before the writes, which need gfx in place, and
    // has to end in their parent, because the paths below are relative to it.
    test::enter_dir("maps");
    test::enter_dir("../gfx");
    test::enter_dir("..");
    // One full 320 by 200 screen for each of the three surfaces, stored one after another.
    test::write_file("gfx/tausta.gfx", filled(64000, 10) + filled(64000, 11) + filled(64000, 12));
    test::write_file("gfx/tankki.gfx", filled(9600, 100) + filled(9600, 101) + filled(9600, 102));
    test::write_file("gfx/tykki.gfx", filled(6144, kCannon));
    test::write_file("gfx/objektit.gfx", filled(400, kBush));
    test::write_file("kvor.pal", filled(768, 9));
    Usebush = 1;
    Maxammo = 15;
  }
  void TearDown() override { test::enter_dir(previous_); }

  // Wraps the body in the header line and END. Each keyword and each of its values is a separate
  // line, so "MINES", "2" takes two entries.
  void map(const std::string& file, const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"KVOR 1.0 MAP"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("END");
    test::write_file("maps/" + file, crlf(lines));
  }
  // Each map carries its file's letter as its name, so a test can tell that the file chosen is
  // also the one that was read. The two mines match the two pairs of draws made in the random map
  // test.
  void abcd() {
    for (const char* n : {"A", "B", "C", "D"}) map(std::string(n) + ".map", {"NAME", n, "MINES", "2"});
  }

  std::string previous_;
};

uint8_t bg(int x, int y) { return tausta[y * 320 + x]; }

TEST_F(RoundTest, TheSelectedMapIsTakenByIndexAndAnIndexBeyondTheLastTakesTheLast) {
  abcd();
  Randommap = 0;
  const struct {
    uint8_t selected;
    const char* file;
  } cases[] = {{0, "A.map"}, {2, "C.map"}, {3, "D.map"}, {4, "D.map"}, {255, "D.map"}};
  for (const auto& c : cases) {
    Selectedmap = c.selected;
    uusipeli();
    EXPECT_STREQ(mapfile, c.file) << int(c.selected);
    EXPECT_EQ(Map.name[0], c.file[0]) << int(c.selected);
    uusipeli();  // the same map every round
    EXPECT_STREQ(mapfile, c.file) << int(c.selected);
  }
}

TEST_F(RoundTest, ARandomMapIsDrawnBeforeTheMinesAndACountOfZeroTakesTheFirst) {
  abcd();
  Randommap = 1;
  MAPS = 4;
  // The expected draws are made here first, in the order uusipeli must make them: the map, then x
  // and y for each mine. An extra or reordered draw in round setup shifts the sequence and fails
  // the comparison.
  srandom15(77);
  int16_t f = random(4);
  int16_t mx[2], my[2];
  for (int i = 0; i < 2; ++i) {
    // Rows run from 30 to 194, and the lower border begins at 197: 194 + 3 reaches it, 193 + 3
    // does not. A rejected place costs two draws, since x is drawn again along with y.
    do {  // only row 194 meets a border wall
      mx[i] = int16_t(random(310) + 5);
      my[i] = int16_t(random(165) + 30);
    } while (my[i] == 194);
  }
  // The same seed again rewinds the generator, so round setup meets the sequence drawn above.
  srandom15(77);
  uusipeli();
  EXPECT_EQ(mapfile[0], "ABCD"[f]);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(miina[i].x, mx[i]);
    EXPECT_EQ(miina[i].y, my[i]);
    EXPECT_EQ(miina[i].kaytossa, 1);
  }

  MAPS = 0;  // 256 files counted in 8 bits: random(0) is 0
  for (int round = 0; round < 5; ++round) {
    uusipeli();
    EXPECT_STREQ(mapfile, "A.map");
  }
}

TEST_F(RoundTest, NoMapFileGivesTheBorderWallsAndKeepsTheMap) {
  // Values such as an earlier round would leave behind; those in Map must survive when there is
  // nothing to read, while mapfile must be cleared.
  std::strcpy(Map.name, "Vanha");
  Map.p1x = 40;
  Map.p1y = 60;
  Map.surface = 2;
  std::strcpy(mapfile, "OLD.MAP");
  Randommap = 1;
  MAPS = 3;
  uusipeli();
  EXPECT_STREQ(mapfile, "");
  EXPECT_STREQ(Map.name, "Vanha");
  EXPECT_EQ(Map.walls + Map.bushes + Map.mines, 0);
  // The borders hold slots 0 to 3 and map walls follow from 4, so an unused slot 4 means no map
  // wall was set up.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(wall[w].kaytossa, 1) << w;
  EXPECT_EQ(wall[4].kaytossa, 0);
  EXPECT_EQ(player1.x, 40);
  // Map.p1y is already a screen row here and is used unchanged; only values read from a map file
  // are moved down by 25.
  EXPECT_EQ(player1.y, 60);
  EXPECT_EQ(bg(160, 100), 12);  // the kept surface's ground
}

TEST_F(RoundTest, ALongFileNameIsCutForDisplayButReadInFull) {
  map("averyveryverylongname.map", {"NAME", "Pitk\x84", "MINES", "1"});
  uusipeli();
  // Just 12 characters remain in mapfile. The name and the mine count below can only come from the
  // file itself, so it was opened under its full name.
  EXPECT_STREQ(mapfile, "averyveryver");
  EXPECT_STREQ(Map.name, "Pitk\x84");
  EXPECT_EQ(Map.mines, 1);
}

TEST_F(RoundTest, TanksGetTheirRoundValuesAtTheirStartPoints) {
  map("a.map", {"PLAYER1", "10", "20", "PLAYER2", "200", "100", "PLAYER3", "150", "140"});
  const int16_t energy[3] = {20, 30, 40};
  const uint8_t weapon[3] = {1, 2, 0};
  Tank* tanks[3] = {&player1, &player2, &player3};
  // Leftovers of a previous round are planted in each tank: osumat, laukaukset and the shots in
  // flight must be cleared, while voitot must carry over.
  for (int k = 0; k < 3; ++k) {
    Energia[k] = energy[k];
    Weapon[k] = weapon[k];
    tanks[k]->osumat = 5;
    tanks[k]->laukaukset = 9;
    tanks[k]->voitot = 3;
    for (Ammus& a : tanks[k]->ammus) a.lennossa = 1;
  }
  Maxammo = 50;
  Timer = 999;
  uusipeli();
  // Start rows are the file's plus 25, so 20, 100 and 140 become 45, 125 and 165; columns stay as
  // written.
  const int16_t sx[3] = {10, 200, 150}, sy[3] = {45, 125, 165};
  for (int k = 0; k < 3; ++k) {
    const Tank& t = *tanks[k];
    EXPECT_EQ(t.energia, energy[k]) << k;
    EXPECT_EQ(t.ase, weapon[k]) << k;
    EXPECT_EQ(t.shotspeed, weapon[k] == 2 ? 0 : 3) << k;  // create saw the round's weapon
    EXPECT_EQ(t.osumat, 0) << k;
    EXPECT_EQ(t.laukaukset, 0) << k;
    EXPECT_EQ(t.voitot, 3) << k;
    EXPECT_EQ(t.x, sx[k]) << k;
    EXPECT_EQ(t.y, sy[k]) << k;
    EXPECT_EQ(t.maxammo, 50) << k;
    for (const Ammus& a : t.ammus) EXPECT_EQ(a.lennossa, 0) << k;
  }
  EXPECT_EQ(Timer, 1);
  // Top, bottom, left and right, in slot order; the side walls fill the rows between the other
  // two.
  const int16_t borders[4][4] = {{0, 25, 319, 27}, {0, 197, 319, 199}, {0, 27, 2, 197}, {317, 27, 319, 197}};
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(wall[w].x, borders[w][0]);
    EXPECT_EQ(wall[w].y, borders[w][1]);
    EXPECT_EQ(wall[w].x2, borders[w][2]);
    EXPECT_EQ(wall[w].y2, borders[w][3]);
  }
}

TEST_F(RoundTest, TheBackgroundHoldsGroundStatusPicturesWallsAndBushes) {
  map("a.map", {"SURFACE", "1", "WALLS", "1", "WALL", "100", "50", "140", "90", "BUSHES", "2", "BUSH", "200",
                "100", "BUSH", "250", "20"});
  // The third pass turns bushes off just after a pass that drew them, so a background not rebuilt
  // each round would still show them.
  for (uint8_t three : {0, 1}) {
    for (uint8_t bushes : {0, 1}) {
      Player3 = three;
      Usebush = bushes;
      uusipeli();
      EXPECT_EQ(bg(160, 10), 11);
      // Hulls of direction 0 at x 5, 112 (and 219), cannons over them 2 pixels in.
      EXPECT_EQ(bg(5, 4), 100);
      EXPECT_EQ(bg(12, 12), kCannon);
      EXPECT_EQ(bg(112, 23), 101);
      EXPECT_EQ(bg(130, 10), 101);
      EXPECT_EQ(bg(225, 5), three ? 102 : 11) << int(three);
      EXPECT_EQ(bg(225, 12), three ? kCannon : 11) << int(three);
      // The map wall lies inside its rectangle; bushes cover rows y + 1 ... y + 20.
      EXPECT_EQ(bg(120, 100), 56);
      EXPECT_EQ(bg(205, 130), bushes ? kBush : 11) << int(bushes);
      EXPECT_EQ(bg(255, 46), bushes ? kBush : 11) << int(bushes);
      EXPECT_EQ(pensas[1].kaytossa, 1);  // kept in the table either way
    }
  }
}

// The wall test of mine placement, with its uneven edges as round setup has them.
bool meetswall(const Miina& m) {
  // The bound is inclusive because four borders precede the map's walls: with 35 walls the last
  // slot is 38. Near edges count as touching and far edges do not, so a mine whose x equals x2 is
  // clear.
  for (int w = 0; w <= Map.walls + 3; ++w)
    if (m.x + 2 >= wall[w].x && m.x < wall[w].x2 && m.y + 3 >= wall[w].y && m.y < wall[w].y2) return true;
  return false;
}

TEST_F(RoundTest, MinesLieOffTheWallsOfACrowdedMap) {
  // Columns 3 ... 289 walled off: mines fit only into the strip at the right.
  std::vector<std::string> body = {"WALLS", "35", "MINES", "20"};
  // Wall i runs from 3 + 8i to 11 + 8i, each starting where the one before ends, so no column is
  // left between them. The last ends at 283, the first free x. Rows 0 to 174 become 25 to 199, the
  // full height of the field.
  for (int i = 0; i < 35; ++i) {
    std::vector<std::string> w = {"WALL", std::to_string(3 + i * 8), "0", std::to_string(3 + i * 8 + 8),
                                  "174"};
    body.insert(body.end(), w.begin(), w.end());
  }
  map("crowded.map", body);
  // Several seeds, since a single lucky sequence could miss the walls without any test for them.
  for (uint32_t seed : {1u, 2u, 3u}) {
    srandom15(seed);
    uusipeli();
    ASSERT_EQ(Map.mines, 20);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(miina[i].kaytossa, 1) << i;
      EXPECT_FALSE(meetswall(miina[i])) << i;
      EXPECT_GE(miina[i].x, 283);
      // The upper limits come from the draw, at most 309 + 5, and from the lower border, which
      // rules out row 194.
      EXPECT_LE(miina[i].x, 314);
      EXPECT_GE(miina[i].y, 30);
      EXPECT_LE(miina[i].y, 193);
    }
  }
}

TEST_F(RoundTest, AMapWithoutRoomForMinesLeavesThemOutInsteadOfHanging) {
  // Shifted by 25, this wall spans rows 25 to 199 and columns 0 to 319, so every place that can be
  // drawn meets it and the search has to give up.
  map("full.map", {"WALLS", "1", "WALL", "0", "0", "319", "174", "MINES", "20"});
  uusipeli();
  // The count stays as read from the file although no mine was laid; whether a mine is there shows
  // only in its kaytossa.
  EXPECT_EQ(Map.mines, 20);
  for (const Miina& m : miina) EXPECT_EQ(m.kaytossa, 0);
  EXPECT_EQ(Timer, 1);
}

}  // namespace
