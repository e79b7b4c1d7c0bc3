// Start-up: the map count and the tank numbers.
#include "flow/flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/frame_loop.h"
#include "battle/hits.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/round_screens.h"
#include "game_support.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"

namespace {

// Start-up is run through setsystem against a maps directory that each test fills itself, and the
// globals it sets are checked. The directory must exist under the current one before setsystem
// runs, so SetUp enters a temporary directory and makes it there. remove_services follows each
// test before the old directory is entered again.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_world();
    previous_ = test::enter_dir(test::temp_dir());
    std::filesystem::create_directory("maps");
  }
  void TearDown() override {
    remove_services();
    test::enter_dir(previous_);
  }

  // Makes m0.map up to m(n-1).map and removes nothing, so a caller wanting an exact count empties
  // the directory first.
  static void maps(int n) {
    for (int i = 0; i < n; ++i) test::write_file("maps/m" + std::to_string(i) + ".map", "KVOR 1.0 MAP\r\n");
  }

  std::string previous_;
};

TEST_F(StartUpTest, CountsTheMapFilesInEightBits) {
  struct Case {
    int files;
    int maps;
  };
  // The count wraps at 256: 256 files give 0, and 300 give 300 - 256 = 44.
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{255, 255}, Case{256, 0}, Case{300, 44}}) {
    SCOPED_TRACE(c.files);
    std::filesystem::remove_all("maps");
    std::filesystem::create_directory("maps");
    maps(c.files);
    MAPS = 0;
    setsystem();
    EXPECT_EQ(MAPS, c.maps);
    remove_services();
  }
}

TEST_F(StartUpTest, NumbersTheTanksAndSpacesTheFont) {
  maps(1);
  // Both decoys end in .map, and this one even has a good header, so counting by ending alone
  // would give 3.
  test::write_file("maps/.hidden.map", "KVOR 1.0 MAP\r\n");
  std::filesystem::create_directory("maps/dir.map");
  setsystem();
  EXPECT_EQ(MAPS, 1);  // hidden files and directories are not maps
  EXPECT_EQ(player1.numero, 1);
  EXPECT_EQ(player2.numero, 2);
  EXPECT_EQ(player3.numero, 3);
  EXPECT_EQ(sysfont.vali, 1);  // whatever the (here missing) font file says
  EXPECT_NE(virseg, taustaseg);
}

}  // namespace
