// kvor.ini: the second settings file, read with defaults, kept whole, beside an unchanged kvor.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow/config.h"
#include "flow/extra_settings.h"
#include "game_support.h"
#include "state.h"

namespace {

// The tests run the load and save of kvor.ini against real files. Each one starts in a fresh world
// inside a temporary directory, so the relative names kvor.ini and kvor.cfg land there, and the
// earlier directory is entered again afterwards. A test fills the file or the global Computer and
// ComputerLevel arrays, calls the code, then compares the three slots or the file's text. A slot
// that gets no good value from the file ends as computer 0 and level 1.
class ExtraSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    // enter_dir hands back the directory it left, which TearDown needs to return there.
    previous_ = test::enter_dir(test::temp_dir());
  }
  void TearDown() override { test::enter_dir(previous_); }

  // Indexes start at 0 and the file's keys at 1, so player1 is slot 0. EXPECT is used so that one
  // run reports every slot that differs.
  void expect(uint8_t c1, uint8_t l1, uint8_t c2, uint8_t l2, uint8_t c3, uint8_t l3) {
    EXPECT_EQ(Computer[0], c1);
    EXPECT_EQ(ComputerLevel[0], l1);
    EXPECT_EQ(Computer[1], c2);
    EXPECT_EQ(ComputerLevel[1], l2);
    EXPECT_EQ(Computer[2], c3);
    EXPECT_EQ(ComputerLevel[2], l3);
  }
  std::string previous_;
};

TEST_F(ExtraSettingsTest, AMissingFileGivesTheDefaults) {
  // Slot 1 starts away from the defaults, so the test fails if a load without a file merely leaves
  // the arrays alone.
  Computer[1] = 1, ComputerLevel[1] = 3;
  load_extra_settings();
  expect(0, 1, 0, 1, 0, 1);
}

struct TextCase {
  const char* name;
  std::string text;
  uint8_t c1, l1, c2, l2, c3, l3;
};

class ExtraSettingsText : public ExtraSettingsTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ExtraSettingsText, ReadsWhatIsGoodAndDefaultsTheRest) {
  const TextCase& c = GetParam();
  test::write_file("kvor.ini", c.text);
  load_extra_settings();
  expect(c.c1, c.l1, c.c2, c.l2, c.c3, c.l3);
}

// The six numbers are computer and level for players 1, 2 and 3. A bad value spoils only its own
// key: in OutOfRange, computer 2 is above 1 and level 4 is above 3, so player 1 gets 0 and 1. In
// Short, the whole first line gives computer 1, while the cut "player1.lev" sets nothing and the
// level stays 1.
INSTANTIATE_TEST_SUITE_P(
    Files, ExtraSettingsText,
    ::testing::Values(
        TextCase{"Full", "player1.computer = 1\nplayer1.level = 0\nplayer2.computer=1\nplayer2.level=3\n"
                         "player3.computer = 0\nplayer3.level = 2\n", 1, 0, 1, 3, 0, 2},
        TextCase{"CrlfAndComments", "# mine\r\n  player2.computer\t=  1 \r\nplayer2.level = 2\r\n", 0, 1, 1, 2, 0, 1},
        TextCase{"Empty", "", 0, 1, 0, 1, 0, 1},
        // Cut off in the middle of a line: the whole lines count, the cut one as it stands.
        TextCase{"Short", "player1.computer = 1\nplayer1.lev", 1, 1, 0, 1, 0, 1},
        TextCase{"ShortInAValue", "player1.level = 3\nplayer2.level = ", 0, 3, 0, 1, 0, 1},
        TextCase{"OutOfRange", "player1.computer = 2\nplayer1.level = 4\nplayer2.level = -1\n", 0, 1, 0, 1, 0, 1},
        TextCase{"NotNumbers", "player1.computer = yes\nplayer1.level = 1x\nplayer2.level = 99999\n", 0, 1, 0, 1, 0,
                 1},
        TextCase{"Binary", std::string("\x00\xff\x01", 3) + "player1.computer = 1\nplayer2.computer = 1\n", 0, 1, 1, 1,
                 0, 1},
        TextCase{"LongLine", std::string(5000, 'x') + " = 1\nplayer3.computer = 1\n", 0, 1, 0, 1, 1, 1},
        TextCase{"NoEquals", "player1.computer 1\nplayer1.level\n", 0, 1, 0, 1, 0, 1},
        TextCase{"LastOneCounts", "player1.level = 2\nplayer1.level = 3\n", 0, 3, 0, 1, 0, 1}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST_F(ExtraSettingsTest, UnknownKeysAreKeptThroughAWrite) {
  test::write_file("kvor.ini", "sound.mode = loud\nplayer1.computer = 1\nsound.volume=3\n");
  load_extra_settings();
  // The file has no level line for player 1, so the one looked for below can only come from the
  // save.
  ComputerLevel[0] = 3;
  ASSERT_EQ(save_extra_settings(), 1);
  std::string text = test::read_file("kvor.ini");
  EXPECT_NE(text.find("sound.mode = loud\n"), std::string::npos);
  EXPECT_NE(text.find("sound.volume=3\n"), std::string::npos);
  EXPECT_NE(text.find("player1.level = 3\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("kvor.ini.new"));

  // With the arrays back at their defaults, the 1 and 3 expected next must have been read from the
  // file.
  set_default_extra_settings();
  load_extra_settings();
  expect(1, 3, 0, 1, 0, 1);
  // Read again and written again, the kept lines are neither lost nor doubled.
  ASSERT_EQ(save_extra_settings(), 1);
  EXPECT_EQ(test::read_file("kvor.ini"), text);
}

TEST_F(ExtraSettingsTest, AFailedWriteLeavesTheOldFileWhole) {
  test::write_file("kvor.ini", "player2.computer = 1\n");
  // The temporary file cannot be made: a directory stands in its place.
  std::filesystem::create_directory("kvor.ini.new");
  // Memory now differs from the file, so a save that got through despite the directory would show
  // in the text.
  Computer[1] = 0;
  EXPECT_EQ(save_extra_settings(), 0);
  EXPECT_EQ(test::read_file("kvor.ini"), "player2.computer = 1\n");
}

TEST_F(ExtraSettingsTest, KvorCfgKeepsItsSixtyFiveBytes) {
  set_default_settings();
  SaveSettings = 1;
  Computer[0] = 1, ComputerLevel[0] = 2;
  ASSERT_EQ(save_extra_settings(), 1);
  ASSERT_EQ(savecfg(), 1);
  EXPECT_EQ(std::filesystem::file_size("kvor.cfg"), 65u);
  // These bytes are the reference, written while player 1 had computer 1 and level 2.
  std::string cfg = test::read_file("kvor.cfg");

  // Every setting of the second file changed: kvor.cfg is written byte for byte the same.
  Computer[0] = 0, ComputerLevel[0] = 0, Computer[2] = 1;
  ASSERT_EQ(save_extra_settings(), 1);
  ASSERT_EQ(savecfg(), 1);
  EXPECT_EQ(test::read_file("kvor.cfg"), cfg);

  // The last save stored 1 for player 3; clearing it here proves that the load brings it back.
  Computer[2] = 0;
  loadcfg();
  load_extra_settings();
  expect(0, 0, 0, 1, 1, 1);
}

TEST_F(ExtraSettingsTest, TheWindowIsKeptAndOnlyWhatFitsIsTaken) {
  // Text goes in and out without a file. Each window key is judged alone: height 100 becomes 720,
  // while the width of 1280 beside it is kept.
  read_extra_settings_text("window.fullscreen = 1\nwindow.width = 1280\nwindow.height = 100\nwindow.scale = 2\n");
  std::string text = extra_settings_text();
  EXPECT_NE(text.find("window.fullscreen = 1\n"), std::string::npos);
  EXPECT_NE(text.find("window.width = 1280\n"), std::string::npos);
  EXPECT_NE(text.find("window.height = 720\n"), std::string::npos);  // below the least: the default
  EXPECT_NE(text.find("window.scale = 2\n"), std::string::npos);
}

}  // namespace
