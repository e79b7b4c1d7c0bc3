// kvor.cfg: defaults, the exact bytes, round trips, short and damaged files, failed writes.
#include "flow/config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "battle/frame_loop.h"
#include "battle/hits.h"
#include "battle/round_setup.h"
#include "flow/flow.h"
#include "flow/round_screens.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"
#include "test_support.h"

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    reset_state();
    previous_ = test::enter_dir(test::temp_dir());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::string previous_;
};

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(v));
  return s;
}

// clang-format off
const std::string kDefaultFile = bytes({
    0, 3, 0, 1, 0, 1, 0, 1, 0, 15,  // Playmode ... Maxammo (Waitretrace before Showrefresh)
    0x2C, 0x01,                     // Maxrange 300
    1, 1, 1, 1,                     // Kimmotus, Suicide, Usemine, Usebush
    72, 0, 18, 0, 24, 0,            // up
    80, 0, 32, 0, 38, 0,            // dn
    75, 0, 31, 0, 37, 0,            // lf
    77, 0, 33, 0, 39, 0,            // rg
    54, 0, 86, 0, 36, 0,            // tr
    29, 0, 56, 0, 50, 0,            // sh
    75, 0, 75, 0, 75, 0,            // Energia
    0, 1, 2,                        // Tanktype
    0, 0, 0,                        // Weapon
    0,                              // SaveSettings
});
// clang-format on

TEST_F(ConfigTest, NoFileGivesTheDefaultsAndSavesThemAsExactly65Bytes) {
  loadcfg();
  EXPECT_EQ(SaveSettings, 0);
  EXPECT_EQ(player1.FORW, 0x48);
  EXPECT_EQ(player1.TCANNON, 0x36);
  EXPECT_EQ(player1.SHOOT, 0x1D);
  EXPECT_EQ(player2.SHOOT, 0x38);
  EXPECT_EQ(player3.TRIGHT, 0x27);
  ASSERT_EQ(savecfg(), 1);
  EXPECT_EQ(test::read_file("kvor.cfg"), kDefaultFile);
  EXPECT_FALSE(std::filesystem::exists("kvor.cfg.new"));
}

TEST_F(ConfigTest, EveryFieldSurvivesASaveAndALoad) {
  Playmode = 1, Rounds = 50, Selectedmap = 7, Randommap = 0, Fastbullets = 1, Bulletspeed = 3;
  Player3 = 1, Waitretrace = 0, Showrefresh = 1, Maxammo = 42, Maxrange = 990;
  Kimmotus = 0, Suicide = 0, Usemine = 0, Usebush = 0, SaveSettings = 1;
  for (int i = 0; i < 3; ++i) {
    up[i] = int16_t(2 + i), dn[i] = int16_t(10 + i), lf[i] = int16_t(20 + i);
    rg[i] = int16_t(30 + i), tr[i] = int16_t(40 + i), sh[i] = int16_t(-300 - i);
    Energia[i] = int16_t(250 - i * 5), Tanktype[i] = uint8_t(2 - i), Weapon[i] = uint8_t(i + 1);
  }
  ASSERT_EQ(savecfg(), 1);
  reset_state();
  loadcfg();
  EXPECT_EQ(Playmode, 1);
  EXPECT_EQ(Rounds, 50);
  EXPECT_EQ(Selectedmap, 7);
  EXPECT_EQ(Randommap, 0);
  EXPECT_EQ(Fastbullets, 1);
  EXPECT_EQ(Bulletspeed, 3);
  EXPECT_EQ(Player3, 1);
  EXPECT_EQ(Waitretrace, 0);
  EXPECT_EQ(Showrefresh, 1);
  EXPECT_EQ(Maxammo, 42);
  EXPECT_EQ(Maxrange, 990);
  EXPECT_EQ(Kimmotus + Suicide + Usemine + Usebush, 0);
  EXPECT_EQ(SaveSettings, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(up[i], 2 + i);
    EXPECT_EQ(dn[i], 10 + i);
    EXPECT_EQ(lf[i], 20 + i);
    EXPECT_EQ(rg[i], 30 + i);
    EXPECT_EQ(tr[i], 40 + i);
    EXPECT_EQ(sh[i], -300 - i);
    EXPECT_EQ(Energia[i], 250 - i * 5);
    EXPECT_EQ(Tanktype[i], 2 - i);
    EXPECT_EQ(Weapon[i], i + 1);
  }
  EXPECT_EQ(player3.BACKW, 12);
  EXPECT_EQ(player2.SHOOT, -301);
}

TEST_F(ConfigTest, ADirectoryInPlaceOfTheFileGivesTheDefaults) {
  std::filesystem::create_directory("kvor.cfg");
  loadcfg();
  EXPECT_EQ(Rounds, 3);
  EXPECT_EQ(Maxammo, 15);
  EXPECT_EQ(Bulletspeed, 1);
  EXPECT_EQ(player1.FORW, 0x48);
  EXPECT_EQ(savecfg(), 0);  // nor can it be written over
}

TEST_F(ConfigTest, AShortFileSetsWhatItHoldsAndKeepsTheRest) {
  // Playmode ... Maxammo, then only the low byte of Maxrange.
  test::write_file("kvor.cfg", bytes({1, 9, 2, 0, 1, 2, 1, 0, 1, 33, 0x90}));
  Maxrange = 0x0100;
  loadcfg();
  EXPECT_EQ(Rounds, 9);
  EXPECT_EQ(Maxammo, 33);
  EXPECT_EQ(Maxrange, 0x0190);
  EXPECT_EQ(Kimmotus, 0);  // start value, not the default 1
  EXPECT_EQ(Energia[1], 75);
  EXPECT_EQ(Tanktype[2], 2);
  EXPECT_EQ(up[0], 0);
  EXPECT_EQ(player1.FORW, 0);
}

TEST_F(ConfigTest, UncheckingSavingKeepsTheFileWithSavingOn) {
  std::string saved = kDefaultFile;
  saved.back() = 1;
  test::write_file("kvor.cfg", saved);
  loadcfg();
  EXPECT_EQ(SaveSettings, 1);
  SaveSettings = 0;  // the settings screen only changes memory; nothing writes at exit
  EXPECT_EQ(test::read_file("kvor.cfg"), saved);
}

TEST_F(ConfigTest, AFailedWriteReportsZeroAndLeavesThePreviousFileWhole) {
  test::write_file("kvor.cfg", kDefaultFile);
  std::filesystem::create_directory("kvor.cfg.new");  // the temporary file cannot be made
  Rounds = 17;
  EXPECT_EQ(savecfg(), 0);
  EXPECT_EQ(test::read_file("kvor.cfg"), kDefaultFile);
}

TEST_F(ConfigTest, ADirectoryThatIsGoneCannotBeWritten) {
  std::string dir = std::filesystem::current_path().string();
  std::filesystem::remove(dir);  // still our current directory, but no file can be made in it
  EXPECT_EQ(savecfg(), 0);
}

// A save killed at any moment leaves the old 65 bytes or the new, never anything else, and
// the next save clears what the killed one left.
TEST_F(ConfigTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  loadcfg();
  Rounds = 11;
  ASSERT_EQ(savecfg(), 1);
  const std::string first = test::read_file("kvor.cfg");
  Rounds = 22;
  ASSERT_EQ(savecfg(), 1);
  const std::string second = test::read_file("kvor.cfg");
  ASSERT_EQ(first.size(), 65u);
  ASSERT_NE(first, second);

  std::mt19937 random(14);
  int leftovers = 0;
  constexpr int kKills = 150;
  for (int kill_no = 0; kill_no < kKills; ++kill_no) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) {
        Rounds = i % 2 ? 11 : 22;
        savecfg();
      }
    }
    usleep(useconds_t(random() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string now = test::read_file("kvor.cfg");
    ASSERT_TRUE(now == first || now == second) << "kill " << kill_no << ": " << now.size() << " bytes";
    if (std::filesystem::exists("kvor.cfg.new"))
      ++leftovers;
    else
      test::write_file("kvor.cfg.new", second);  // as if a save had written all but its rename
    Rounds = 11;
    ASSERT_EQ(savecfg(), 1);
    EXPECT_FALSE(std::filesystem::exists("kvor.cfg.new"));
    Rounds = 0;
    loadcfg();
    EXPECT_EQ(Rounds, 11);  // read from the file, never from a temporary
  }
  // Some kills must have landed inside a save, or the test proved nothing.
  EXPECT_GT(leftovers, 0);
  std::printf("%d of %d kills left a temporary behind\n", leftovers, kKills);
}

}  // namespace
