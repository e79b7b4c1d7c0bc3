// The map reader: the example map, value limits, counts, keyword matching, line ends, bounds.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "state.h"
#include "test_support.h"

namespace {

// Lines joined with CR LF, as the map files are written.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    reset_state();
    previous_ = test::enter_dir(test::temp_dir());
    test::enter_dir("maps");
    test::enter_dir("..");
  }
  void TearDown() override { test::enter_dir(previous_); }

  // Writes maps/t.map and reads it.
  void read(const std::string& bytes) {
    test::write_file("maps/t.map", bytes);
    createmap("maps\\t.map");
  }

  std::string previous_;
};

const std::vector<std::string> kExample = {
    "KVOR 1.0 MAP", "NAME",    "Kaksi muuria", "SURFACE", "1",       "PLAYER1", "20",
    "20",           "PLAYER2", "280",          "150",     "PLAYER3", "150",     "80",
    "WALLS",        "2",       "WALL",         "100",     "40",      "105",     "120",
    "WALL",         "200",     "40",           "205",     "120",     "BUSHES",  "1",
    "BUSH",         "150",     "20",           "MINES",   "5",       "END"};

TEST_F(MapTest, TheExampleMapFillsTheHeaderWallsAndBushes) {
  read(crlf(kExample));
  EXPECT_STREQ(Map.name, "Kaksi muuria");
  EXPECT_EQ(Map.surface, 1);
  EXPECT_EQ(Map.p1x, 20);
  EXPECT_EQ(Map.p1y, 45);
  EXPECT_EQ(Map.p2x, 280);
  EXPECT_EQ(Map.p2y, 175);
  EXPECT_EQ(Map.p3x, 150);
  EXPECT_EQ(Map.p3y, 105);
  EXPECT_EQ(Map.walls, 2);
  EXPECT_EQ(Map.bushes, 1);
  EXPECT_EQ(Map.mines, 5);
  // "WALLS" is not taken as a "WALL" entry as well.
  EXPECT_EQ(wall[4].kaytossa, 1);
  EXPECT_EQ(wall[4].x, 100);
  EXPECT_EQ(wall[4].y, 65);
  EXPECT_EQ(wall[4].x2, 105);
  EXPECT_EQ(wall[4].y2, 145);
  EXPECT_EQ(wall[5].kaytossa, 1);
  EXPECT_EQ(wall[5].x, 200);
  EXPECT_EQ(wall[5].y2, 145);
  EXPECT_EQ(wall[6].kaytossa, 0);
  EXPECT_EQ(pensas[0].kaytossa, 1);
  EXPECT_EQ(pensas[0].x, 150);
  EXPECT_EQ(pensas[0].y, 45);
  EXPECT_EQ(pensas[1].kaytossa, 0);
}

// The writer's form is the example's: read and written again, the same bytes.
TEST_F(MapTest, TheExampleWrittenFromWhatWasReadIsTheSameFile) {
  read(crlf(kExample));
  EXPECT_EQ(writemap(map_of_world()), crlf(kExample));
}

// What the writer takes is what was stored: limited values, the walls up to the first
// entry out of use, and counts that say how many were written.
TEST_F(MapTest, TheWriterWritesWhatTheReaderStored) {
  read(crlf({"KVOR 1.0 MAP", "PLAYER1", "400", "-30", "WALLS", "3", "WALL", "0", "0", "500", "10", "BUSHES",
             "2", "BUSH", "5", "6", "END"}));
  EXPECT_EQ(writemap(map_of_world()),
            crlf({"KVOR 1.0 MAP", "NAME", "Nimet\x94n", "SURFACE", "0", "PLAYER1", "300", "0", "PLAYER2", "0",
                  "-25", "PLAYER3", "0", "-25", "WALLS", "1", "WALL", "0", "0", "319", "10", "BUSHES", "1",
                  "BUSH", "5", "6", "MINES", "0", "END"}));
}

TEST_F(MapTest, HeaderAndEndAloneNameTheMapAndKeepTheRest) {
  Map.surface = 1;
  Map.p1x = 7;
  Map.p3y = 99;
  read(crlf({"KVOR 1.0 MAP", "END"}));
  EXPECT_STREQ(Map.name, "Nimet\x94n");
  EXPECT_EQ(Map.surface, 1);
  EXPECT_EQ(Map.p1x, 7);
  EXPECT_EQ(Map.p3y, 99);
  EXPECT_EQ(Map.walls + Map.bushes + Map.mines, 0);
  EXPECT_EQ(wall[4].kaytossa, 0);
}

TEST_F(MapTest, AMissingFileOrAWrongHeaderChangesNothingAndLeavesNoFileOpen) {
  std::strcpy(Map.name, "Vanha");
  Map.surface = 2;
  int before = open_descriptors();
  createmap("maps\\none.map");
  read(crlf({"KVOR 1.1 MAP", "NAME", "Uusi", "MINES", "5", "END"}));
  read(crlf({"kvor 1.0 map", "NAME", "Uusi", "END"}));
  read("");
  EXPECT_STREQ(Map.name, "Vanha");
  EXPECT_EQ(Map.surface, 2);
  EXPECT_EQ(Map.mines, 0);
  read(crlf({"KVOR 1.0 MAP", "NAME", "Uusi"}));  // no END: read to its end
  EXPECT_STREQ(Map.name, "Uusi");
  EXPECT_EQ(open_descriptors(), before);
}

struct LimitCase {
  std::vector<std::string> body;  // the lines between the header and END
  std::function<int()> field;
  int expected;
};

TEST_F(MapTest, OutOfRangeValuesAreLimited) {
  const LimitCase cases[] = {
      {{"SURFACE", "7"}, [] { return Map.surface; }, 2},
      {{"SURFACE", "-1"}, [] { return Map.surface; }, 2},
      {{"SURFACE", "2"}, [] { return Map.surface; }, 2},
      {{"PLAYER2", "400", "170"}, [] { return Map.p2x; }, 300},
      {{"PLAYER2", "400", "170"}, [] { return Map.p2y; }, 179},
      {{"PLAYER1", "-5", "-30"}, [] { return Map.p1x; }, 0},
      {{"PLAYER1", "-5", "-30"}, [] { return Map.p1y; }, 25},
      {{"PLAYER3", "300", "154"}, [] { return Map.p3y; }, 179},
      // Every player's start the same way, at the bounds and one past them.
      {{"PLAYER1", "400", "170"}, [] { return Map.p1x; }, 300},
      {{"PLAYER1", "400", "170"}, [] { return Map.p1y; }, 179},
      {{"PLAYER1", "299", "153"}, [] { return Map.p1x; }, 299},
      {{"PLAYER1", "299", "153"}, [] { return Map.p1y; }, 178},
      {{"PLAYER1", "0", "0"}, [] { return Map.p1x; }, 0},
      {{"PLAYER1", "0", "0"}, [] { return Map.p1y; }, 25},
      {{"PLAYER2", "301", "155"}, [] { return Map.p2x; }, 300},
      {{"PLAYER2", "301", "155"}, [] { return Map.p2y; }, 179},
      {{"PLAYER2", "-1", "-1"}, [] { return Map.p2x; }, 0},
      {{"PLAYER2", "-1", "-1"}, [] { return Map.p2y; }, 25},
      {{"PLAYER3", "301", "-26"}, [] { return Map.p3x; }, 300},
      {{"PLAYER3", "301", "-26"}, [] { return Map.p3y; }, 25},
      {{"PLAYER3", "1", "1"}, [] { return Map.p3x; }, 1},
      {{"PLAYER3", "1", "1"}, [] { return Map.p3y; }, 26},
      {{"WALLS", "50"}, [] { return Map.walls; }, 35},
      {{"WALLS", "-1"}, [] { return Map.walls; }, 35},  // 255 as an 8-bit count
      {{"WALLS", "1", "WALL", "5", "10", "500", "180"}, [] { return wall[4].x2; }, 319},
      {{"WALLS", "1", "WALL", "5", "10", "500", "180"}, [] { return wall[4].x; }, 5},
      {{"WALLS", "1", "WALL", "5", "10", "500", "180"}, [] { return wall[4].y2; }, 199},
      {{"WALLS", "1", "WALL", "-9", "-99", "3", "4"}, [] { return wall[4].x; }, 0},
      {{"WALLS", "1", "WALL", "-9", "-99", "3", "4"}, [] { return wall[4].y; }, 25},
      {{"BUSHES", "99"}, [] { return Map.bushes; }, 40},
      {{"BUSHES", "1", "BUSH", "310", "190"}, [] { return pensas[0].x; }, 299},
      {{"BUSHES", "1", "BUSH", "310", "190"}, [] { return pensas[0].y; }, 199},
      {{"MINES", "21"}, [] { return Map.mines; }, 20},
      {{"MINES", "-5"}, [] { return Map.mines; }, 20},
      {{"MINES", " 7x"}, [] { return Map.mines; }, 7},  // atoi: blanks skipped, stops at x
      {{"MINES", "abc"}, [] { return Map.mines; }, 0},
  };
  for (const LimitCase& c : cases) {
    reset_state();
    std::vector<std::string> lines = {"KVOR 1.0 MAP"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    lines.push_back("END");
    read(crlf(lines));
    EXPECT_EQ(c.field(), c.expected) << c.body[0] << " " << c.body[1];
  }
}

TEST_F(MapTest, CountsLimitTheEntriesStoredAfterThem) {
  // BUSHES 3 then five entries: four are stored, one more than the count.
  read(crlf({"KVOR 1.0 MAP", "BUSHES", "3", "BUSH", "1", "1", "BUSH", "2", "2", "BUSH", "3", "3", "BUSH", "4",
             "4", "BUSH", "5", "5", "END"}));
  for (int b = 0; b < 4; ++b) EXPECT_EQ(pensas[b].kaytossa, 1) << b;
  EXPECT_EQ(pensas[3].x, 4);
  EXPECT_EQ(pensas[4].kaytossa, 0);

  // WALL entries before WALLS meet a count of 0: the first one is still taken.
  reset_state();
  read(crlf({"KVOR 1.0 MAP", "WALL", "1", "2", "3", "4", "WALL", "9", "9", "9", "9", "WALLS", "1", "WALL",
             "50", "60", "70", "80", "END"}));
  EXPECT_EQ(Map.walls, 1);
  EXPECT_EQ(wall[4].x, 1);
  EXPECT_EQ(wall[5].kaytossa, 1);
  EXPECT_EQ(wall[5].x, 50);
  EXPECT_EQ(wall[6].kaytossa, 0);

  // More WALLS than entries: the missing ones stay out of use.
  reset_state();
  read(crlf({"KVOR 1.0 MAP", "WALLS", "3", "WALL", "1", "2", "3", "4", "END"}));
  EXPECT_EQ(wall[4].kaytossa, 1);
  EXPECT_EQ(wall[5].kaytossa, 0);

  // 35 walls and 40 bushes at most, whatever the file holds; the 36th wall fills wall[39].
  reset_state();
  std::vector<std::string> lines = {"KVOR 1.0 MAP", "WALLS", "99", "BUSHES", "99"};
  for (int i = 0; i < 45; ++i) {
    lines.insert(lines.end(), {"WALL", std::to_string(i), "1", "2", "3"});
    lines.insert(lines.end(), {"BUSH", std::to_string(i), "5"});
  }
  lines.push_back("END");
  read(crlf(lines));
  EXPECT_EQ(wall[39].kaytossa, 1);
  EXPECT_EQ(wall[39].x, 35);
  EXPECT_EQ(pensas[39].kaytossa, 1);
  EXPECT_EQ(pensas[39].x, 39);
}

TEST_F(MapTest, KeywordsMatchOverTheirLengthCaseSensitivelyAndRepeat) {
  read(crlf({"KVOR 1.0 MAP", "name", "pieni", "Surface", "1", "MINES here", "4", "SURFACE", "1", "SURFACE",
             "2", "Free text", "NAMED", "Iso", "END", "MINES", "9"}));
  EXPECT_STREQ(Map.name, "Iso");
  EXPECT_EQ(Map.surface, 2);
  EXPECT_EQ(Map.mines, 4);  // reading stopped at END
}

TEST_F(MapTest, BareLineFeedsStillLoseTwoCharacters) {
  read("KVOR 1.0 MAP\nNAME\nPuisto\nPLAYER1\n120\n20\nMINES\n5\nEND\n");
  EXPECT_STREQ(Map.name, "Puist");
  EXPECT_EQ(Map.p1x, 12);
  EXPECT_EQ(Map.p1y, 27);   // "2" + 25
  EXPECT_EQ(Map.mines, 0);  // "5\n" loses both characters
}

TEST_F(MapTest, TheRestOfAnOverlongLineIsReadAsTheNextLine) {
  // The name line holds 41 characters: 39 are kept, the two before the rest are dropped,
  // and the rest stands at keyword position.
  std::string longname(41, 'A');
  read(crlf({"KVOR 1.0 MAP", "NAME", longname + "MINES", "7", "END"}));
  EXPECT_EQ(std::string(Map.name), std::string(39, 'A'));
  EXPECT_EQ(Map.mines, 7);

  // A value line of five characters: three are kept; its line end becomes the next value.
  reset_state();
  read(crlf({"KVOR 1.0 MAP", "PLAYER1", "12345", "50", "END"}));
  EXPECT_EQ(Map.p1x, 123);
  EXPECT_EQ(Map.p1y, 25);

  // A keyword line over 14 characters: the rest of it is the next line.
  reset_state();
  read(crlf({"KVOR 1.0 MAP", "NAME-and-more-Kentta", "MINES", "3", "END"}));
  EXPECT_STREQ(Map.name, "Kentta");
  EXPECT_EQ(Map.mines, 3);

  // A value without its line end at the end of the file, and no value at all.
  reset_state();
  read("KVOR 1.0 MAP\r\nMINES\r\n7");
  EXPECT_EQ(Map.mines, 0);
  read("KVOR 1.0 MAP\r\nPLAYER2\r\n");
  EXPECT_EQ(Map.p2x, 0);
  EXPECT_EQ(Map.p2y, 25);
}

TEST_F(MapTest, TheLongestNameLineTouchesNothingAfterTheName) {
  // 39 characters and CR LF, and longer lines, fill the name to its end and no further:
  // the surface read before the name stays.
  for (int length : {39, 40, 41, 60}) {
    reset_state();
    read(crlf({"KVOR 1.0 MAP", "SURFACE", "2", "NAME", std::string(length, 'N'), "END"}));
    EXPECT_EQ(Map.surface, 2) << length;
    EXPECT_EQ(std::strlen(Map.name), size_t(length <= 39 ? length : 39)) << length;
  }
}

TEST_F(MapTest, AtMost500LinesAreReadAtKeywordPosition) {
  for (int junk : {499, 500}) {
    reset_state();
    std::vector<std::string> lines = {"KVOR 1.0 MAP", "SURFACE", "1"};  // value lines do not count
    for (int i = 1; i < junk; ++i) lines.push_back("-");
    lines.insert(lines.end(), {"MINES", "3"});
    read(crlf(lines));
    EXPECT_EQ(Map.mines, junk == 499 ? 3 : 0) << junk;
  }
}

}  // namespace
