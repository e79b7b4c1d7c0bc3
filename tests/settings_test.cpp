// The settings, player setup and additional settings screens, clicked through as a player would.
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
#include "headless.h"
#include "machine.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"
#include "test_support.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

namespace fs = std::filesystem;

// Where the widgets are: a point strictly inside each.
struct At {
  int x, y;
};
constexpr At kPoistu{203, 172};
constexpr At kPelaaja[3] = {{120, 160}, {162, 160}, {203, 160}};
constexpr At kAdvanced{196, 148};
constexpr At kPlaymode[2] = {{104, 34}, {104, 44}};
constexpr At kRoundsDn{206, 54}, kRoundsUp{216, 54};
constexpr At kMapUp{216, 75}, kMapDn{216, 85};
constexpr At kRandommap{104, 92};
constexpr At kFastbull{104, 109}, kX2{169, 109}, kX3{189, 109};
constexpr At kPlayers3{104, 124}, kSaveSettings{104, 172};
// The player setup screen.
constexpr At kBup{160, 50}, kBsh{195, 95};
constexpr At kTankUp{126, 120}, kTankDn{126, 130};
constexpr At kEnergyDn{206, 119}, kEnergyUp{216, 119};
constexpr At kAseDn{169, 129}, kAseUp{179, 129};
// The additional settings screen.
constexpr At kAmmoDn{207, 31}, kAmmoUp{217, 31};
constexpr At kRangeDn{207, 46}, kRangeUp{217, 46};
constexpr At kMine{104, 84};

// A click as a player makes it: press, hold 50 ms, release, then a pause longer than
// any pressed look, so that every click fires exactly once.
// The pointer is there before the button goes down: a screen reads the pointer's x, y and
// buttons one at a time, so a press arriving with the move could be taken by the widget
// under the pointer's old place, depending on where in its loop the screen is.
std::string click(At a, int times = 1) {
  std::string at = std::to_string(a.x) + " " + std::to_string(a.y);
  std::string s = "move " + at + "\nwait 0.02\n";
  for (int i = 0; i < times; ++i) s += "click " + at + " 0.05\nwait 0.3\n";
  return s;
}

// The button held down for `seconds` over a spin button.
std::string hold(At a, double seconds) {
  return "move " + std::to_string(a.x) + " " + std::to_string(a.y) + "\npress\nwait " +
         std::to_string(seconds) + "\nrelease\nwait 0.3\n";
}

// Arrow pixels of the spin buttons by their top left corner: txtcolor 169 while
// enabled, scolor 15 while disabled.
int left_arrow(int x, int y) { return headless::shown_screen()[(y + 4) * 320 + x + 2]; }
int right_arrow(int x, int y) { return headless::shown_screen()[(y + 4) * 320 + x + 6]; }
int up_arrow(int x, int y) { return headless::shown_screen()[(y + 2) * 320 + x + 4]; }
int down_arrow(int x, int y) { return headless::shown_screen()[(y + 6) * 320 + x + 4]; }
// The centre of a check box's cross: 169 when checked, the face 62 when clear.
int cross(int x, int y) { return headless::shown_screen()[(y + 4) * 320 + x + 4]; }
// A disabled check box draws its label twice, the light copy in 145 one pixel right.
bool has_colour(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (headless::shown_screen()[y * 320 + x] == colour) return true;
  return false;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    dir_ = test::enter_game_copy();
    boot();
    virseg = segment_of(virtscr);
    taustaseg = segment_of(tausta);
    ASSERT_EQ(setsystem("system.fnt", virseg), 1);
    loadpalette("menu.pal", palette);
    loadcfg();  // no kvor.cfg in the copy: the defaults
    maps({"alpha.map", "beta.map", "gamma.map"});
  }
  void TearDown() override {
    remove_services();
    fs::current_path(KVOR_SOURCE_DIR);
    fs::remove_all(dir_);
  }

  // A fresh machine in graphics mode with the services installed and no key held.
  void boot() {
    if (booted_) remove_services();
    test::fresh_machine();
    grafx();
    install_services();
    setpalette(palette);
    key.clear();
    kavail = 0;
    lastkey = 0;
    booted_ = true;
  }

  // Replaces the copy's map files by empty ones of these names and counts them as
  // start-up does.
  void maps(const std::vector<std::string>& names) {
    fs::remove_all("maps");
    fs::create_directory("maps");
    for (const std::string& n : names) test::write_file("maps/" + n, "KVOR 1.0 MAP\n");
    MAPS = uint8_t(names.size());
  }

  // Runs a screen with the script queued. The window closes when the script runs dry,
  // so a screen that fails to leave ends the run instead of hanging the test: false then.
  bool run(void (*screen)(), const std::string& script) {
    boot();
    EXPECT_EQ(headless::run_script(script, true), "");
    bool left = true;
    try {
      screen();
    } catch (const machine::WindowClosed&) {
      left = false;
    }
    if (left) {
      EXPECT_EQ(machine::mouse_level(), -1) << "returns with the pointer hidden";
    }
    // What the script still holds runs out here; the next run starts a fresh machine.
    while (left && headless::script_pending()) headless::advance(0.05);
    return left;
  }
  bool run_maarita(int page, const std::string& script) {
    static int p;
    p = page;
    return run([] { maarita(p); }, script);
  }

  std::string shot(const std::string& name) { return dir_ + "/" + name; }
  std::vector<uint8_t> read_shot(const std::string& name) {
    test::IndexedPng png;
    EXPECT_TRUE(test::read_indexed_png(shot(name), &png));
    png.pixels.resize(64000);
    return png.pixels;
  }

  std::string dir_;
  bool booted_ = false;
};

// ---- Settings screen ----------------------------------------------------------------

TEST_F(SettingsTest, ThreePlayersTickedAndSavedReachTheFile) {
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPlayers3) + click(kSaveSettings) + click(kPoistu)));
  EXPECT_EQ(Player3, 1);
  EXPECT_EQ(SaveSettings, 1);
  EXPECT_EQ(cross(100, 120), 169);
  EXPECT_EQ(VALKOINEN, 145) << "stays as the screen set it";

  ASSERT_EQ(savecfg(), 1);
  std::string cfg = test::read_file("kvor.cfg");
  ASSERT_EQ(cfg.size(), 65u);
  EXPECT_EQ(cfg[6], 1) << "Player3";
  EXPECT_EQ(cfg[64], 1) << "SaveSettings";
}

TEST_F(SettingsTest, EachCheckBoxWritesItsSetting) {
  ASSERT_TRUE(
      run(asetukset, "wait 0.5\n" + click(kRandommap) + click({104, 139}) + click({104, 149}) + "tap 1\n"));
  EXPECT_EQ(Randommap, 0);
  EXPECT_EQ(Showrefresh, 1);
  EXPECT_EQ(Waitretrace, 0);
  EXPECT_EQ(Player3, 0);
}

TEST_F(SettingsTest, PlayModeBoxesBehaveAsOneChoice) {
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPlaymode[1]) + "tap 1\n"));
  EXPECT_EQ(Playmode, 1);
  EXPECT_EQ(cross(100, 30), 62);
  EXPECT_EQ(cross(100, 40), 169);

  // Clicking the checked box leaves it checked.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPlaymode[1]) + "tap 1\n"));
  EXPECT_EQ(Playmode, 1);
  EXPECT_EQ(cross(100, 40), 169);
  EXPECT_EQ(cross(100, 30), 62);

  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPlaymode[0]) + "tap 1\n"));
  EXPECT_EQ(Playmode, 0);
  EXPECT_EQ(cross(100, 30), 169);
  EXPECT_EQ(cross(100, 40), 62);
}

TEST_F(SettingsTest, DamagedPlayModeChecksNeitherBox) {
  Playmode = 7;
  ASSERT_TRUE(run(asetukset, "wait 0.5\ntap 1\n"));
  EXPECT_EQ(cross(100, 30), 62);
  EXPECT_EQ(cross(100, 40), 62);
  EXPECT_EQ(Playmode, 7) << "kept until the player chooses";
}

TEST_F(SettingsTest, RoundsStopAtTheirEnds) {
  // Down from 3: two steps reach 1 and disable the button; a third click does nothing.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kRoundsDn, 3) + "tap 1\n"));
  EXPECT_EQ(Rounds, 1);
  EXPECT_EQ(left_arrow(202, 50), 15);
  EXPECT_EQ(right_arrow(212, 50), 169);

  // Held up from 1: the steps repeat and stop at 50.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + hold(kRoundsUp, 7) + "tap 1\n"));
  EXPECT_EQ(Rounds, 50);
  EXPECT_EQ(right_arrow(212, 50), 15);
  EXPECT_EQ(left_arrow(202, 50), 169);
}

TEST_F(SettingsTest, RoundsAtAnEndOnOpeningLookEnabledButChangeNothing) {
  struct Case {
    uint8_t rounds;
    At button;
  } cases[] = {{1, kRoundsDn}, {50, kRoundsUp}};
  for (const Case& c : cases) {
    Rounds = c.rounds;
    ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(c.button, 2) + "tap 1\n"));
    EXPECT_EQ(Rounds, c.rounds);
    EXPECT_EQ(left_arrow(202, 50), 169) << int(c.rounds);
    EXPECT_EQ(right_arrow(212, 50), 169) << int(c.rounds);
  }
}

TEST_F(SettingsTest, UncheckingFastBulletsClearsAndDisablesTheSpeeds) {
  Fastbullets = 1;
  Bulletspeed = 3;
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kFastbull) + click(kX2) + click(kX3) + "tap 1\n"));
  EXPECT_EQ(Fastbullets, 0);
  EXPECT_EQ(Bulletspeed, 1) << "the disabled boxes do not answer";
  EXPECT_EQ(cross(165, 105), 62);
  EXPECT_EQ(cross(185, 105), 62);
  EXPECT_TRUE(has_colour(175, 105, 183, 114, 145)) << "x2 drawn disabled";

  // Checking it again always selects x2, and x3 answers again.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kFastbull) + "shot " + shot("again.png") + "\n" +
                                 click(kX3) + "tap 1\n"));
  EXPECT_EQ(Fastbullets, 1);
  EXPECT_EQ(Bulletspeed, 3);
  std::vector<uint8_t> again = read_shot("again.png");
  EXPECT_EQ(again[109 * 320 + 169], 169) << "x2 checked";
  EXPECT_EQ(again[109 * 320 + 189], 62) << "x3 clear";
}

TEST_F(SettingsTest, TheCheckedSpeedStaysCheckedWhenClicked) {
  Fastbullets = 1;
  Bulletspeed = 2;
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kX2) + "tap 1\n"));
  EXPECT_EQ(Bulletspeed, 2);
  EXPECT_EQ(cross(165, 105), 169);
  EXPECT_EQ(cross(185, 105), 62);

  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kX3) + "tap 1\n"));
  EXPECT_EQ(Bulletspeed, 3);
  EXPECT_EQ(cross(165, 105), 62);
  EXPECT_EQ(cross(185, 105), 169);
}

TEST_F(SettingsTest, SpeedBoxesOpenDisabledWithoutFastBullets) {
  Fastbullets = 0;
  Bulletspeed = 1;
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kX3) + "tap 1\n"));
  EXPECT_EQ(Bulletspeed, 1);
  EXPECT_EQ(cross(185, 105), 62);
}

// ---- The map field ---------------------------------------------------------------------

// The map field's text, drawn in 15 on 27: the name found, read back by drawing each
// candidate and comparing.
std::string map_field(const std::vector<std::string>& candidates) {
  const uint8_t* s = headless::shown_screen();
  for (const std::string& name : candidates) {
    static Surface scratch;
    std::memset(scratch, 27, sizeof scratch);
    fillrect(100, 75, 210, 85, 27, segment_of(scratch));
    putstr(&sysfont, 105, 77, name.c_str(), 15, segment_of(scratch));
    bool same = true;
    for (int y = 75; y < 85 && same; ++y)
      for (int x = 100; x < 210 && same; ++x) same = (s[y * 320 + x] == 15) == (scratch[y * 320 + x] == 15);
    if (same) return name;
  }
  return "?";
}

TEST_F(SettingsTest, MapSpinButtonsStepThroughTheSearchOrder) {
  const std::vector<std::string> names = {"", "alpha.map", "beta.map", "gamma.map"};
  ASSERT_TRUE(run(asetukset, "wait 0.5\ntap 1\n"));
  EXPECT_EQ(map_field(names), "alpha.map");
  EXPECT_EQ(up_arrow(212, 71), 15);
  EXPECT_EQ(down_arrow(212, 81), 169);

  // Down to the last file, where mapDn is disabled and a further click does nothing.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kMapDn, 3) + "tap 1\n"));
  EXPECT_EQ(Selectedmap, 2);
  EXPECT_EQ(map_field(names), "gamma.map");
  EXPECT_EQ(down_arrow(212, 81), 15);
  EXPECT_EQ(up_arrow(212, 71), 169);

  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kMapUp) + "tap 1\n"));
  EXPECT_EQ(Selectedmap, 1);
  EXPECT_EQ(map_field(names), "beta.map");
  EXPECT_EQ(down_arrow(212, 81), 169);
}

TEST_F(SettingsTest, MapFieldWhenTheIndexHasNoFile) {
  // Beyond the files: the last one, which round setup would read.
  Selectedmap = 5;
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kMapDn) + "tap 1\n"));
  EXPECT_EQ(Selectedmap, 5);
  EXPECT_EQ(map_field({"", "alpha.map", "beta.map", "gamma.map"}), "gamma.map");

  // No files at all: an empty field, and neither button moves the index.
  maps({});
  Selectedmap = 0;
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kMapDn) + click(kMapUp) + "tap 1\n"));
  EXPECT_EQ(Selectedmap, 0);
  EXPECT_EQ(map_field({"", "alpha.map"}), "");
}

TEST_F(SettingsTest, LongMapNamesAreCutToTwelveCharacters) {
  maps({"averyveryverylongname.map"});
  ASSERT_TRUE(run(asetukset, "wait 0.5\ntap 1\n"));
  EXPECT_EQ(map_field({"averyveryverylongname.map", "averyveryver"}), "averyveryver");
}

// ---- Sub-screens -----------------------------------------------------------------------

TEST_F(SettingsTest, SubScreensReturnToTheSameScreenAndTheHeldButtonIsIgnored) {
  Player3 = 0;
  // The player setup and additional settings screens left with a long press on their
  // "Poistu", which lies where this screen's own does; the 750 ms wait swallows it.
  std::string script = "wait 0.5\nshot " + shot("opened.png") + "\n" + click(kPelaaja[0]) + "wait 0.5\n" +
                       "click 203 172 0.5\nwait 1\nshot " + shot("after-player.png") + "\n" +
                       click(kAdvanced) + "wait 0.5\nclick 203 172 0.5\nwait 1\nshot " +
                       shot("after-advanced.png") + "\n" + click(kPlayers3) + click(kPoistu);
  ASSERT_TRUE(run(asetukset, script));
  EXPECT_EQ(Player3, 1) << "the screen stayed open after both sub-screens";
  std::vector<uint8_t> opened = read_shot("opened.png");
  EXPECT_EQ(read_shot("after-player.png"), opened) << "order B draws what order A drew";
  EXPECT_EQ(read_shot("after-advanced.png"), opened);
}

TEST_F(SettingsTest, EscHeldClosesBothScreensButATapOnlyOne) {
  // A tap closes the player setup; the settings screen stays.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPelaaja[0]) + "wait 0.5\ntap 1\nwait 1.5\n" +
                                 click(kPlayers3) + click(kPoistu)));
  EXPECT_EQ(Player3, 1);

  // Esc held through the 750 ms wait closes both.
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPelaaja[0]) + "wait 0.5\ndown 1\nwait 1.5\nup 1\n"));
}

TEST_F(SettingsTest, PlayerTwosKeysAreKeptWhenPlayerThreeIsOpened) {
  std::string script = "wait 0.5\n" + click(kPelaaja[1]) + "wait 0.5\n" + click(kBup) +
                       "down 0x1E\nwait 0.1\nup 0x1E\n" + "wait 0.3\n" + click(kBsh) +
                       "down 0x4B\nwait 0.1\nup 0x4B\nwait 0.3\n" + click(kPoistu) + "wait 1\n" +
                       click(kPelaaja[2]) + "wait 0.5\n" + click(kPoistu) + "wait 1\n" + click(kPoistu);
  ASSERT_TRUE(run(asetukset, script));
  EXPECT_EQ(up[1], 0x1E);
  EXPECT_EQ(sh[1], 0x4B);
  EXPECT_EQ(dn[1], 0x20) << "the other keys untouched";
  EXPECT_EQ(up[2], 0x18);
  // The tanks learnt the keys on leaving.
  EXPECT_EQ(player2.FORW, 0x1E);
  EXPECT_EQ(player2.SHOOT, 0x4B);
  EXPECT_EQ(player3.FORW, 0x18);
  EXPECT_EQ(player1.FORW, 0x48);
}

// ---- Player setup screen -------------------------------------------------------------

TEST_F(SettingsTest, KeyCaptureWaitsInDefaultColoursAndTakesAnyKey) {
  // The button waits with "Valitse" in the toolkit's colours (face 7) until a key comes.
  std::string script = "wait 0.5\n" + click(kBup) + "wait 2\nshot " + shot("waiting.png") + "\n" +
                       click(kPoistu) + "shot " + shot("still.png") + "\n" +
                       "down 1\nwait 0.1\nup 1\nwait 0.3\n" + "shot " + shot("captured.png") + "\n" +
                       click(kPoistu);
  ASSERT_TRUE(run_maarita(0, script));
  EXPECT_EQ(up[0], 1) << "Esc is a key like any other";
  EXPECT_EQ(read_shot("waiting.png")[47 * 320 + 147], 7);
  EXPECT_EQ(read_shot("still.png")[47 * 320 + 147], 7) << "the mouse is ignored while waiting";
  EXPECT_EQ(read_shot("captured.png")[47 * 320 + 147], 62);
  EXPECT_EQ(player1.FORW, 1);
}

TEST_F(SettingsTest, EnergySteps) {
  // From 75 nine clicks down reach 30.
  ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + click(kEnergyDn, 9) + click(kPoistu)));
  EXPECT_EQ(Energia[0], 30);

  // Held: down stops at 5, up stops at 250.
  ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + hold(kEnergyDn, 1.5) + "tap 1\n"));
  EXPECT_EQ(Energia[0], 5);
  EXPECT_EQ(left_arrow(202, 115), 15);
  ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + hold(kEnergyUp, 7) + "tap 1\n"));
  EXPECT_EQ(Energia[0], 250);
  EXPECT_EQ(right_arrow(212, 115), 15);
}

TEST_F(SettingsTest, OpeningStatesOfThePlayerSpinButtons) {
  struct Case {
    uint8_t tanktype;
    int16_t energia;
    uint8_t weapon;
    int tank_up, tank_dn, energy_dn, energy_up, ase_dn, ase_up;  // arrow colours
  } cases[] = {
      {0, 5, 0, 169, 15, 15, 169, 15, 169},
      {1, 75, 1, 169, 169, 169, 169, 169, 169},
      {2, 250, 2, 15, 169, 169, 15, 169, 15},
      {7, 400, 3, 15, 169, 169, 15, 169, 15},  // beyond the ends: stopped there
      {2, 3, 9, 15, 169, 15, 169, 169, 15},
  };
  for (const Case& c : cases) {
    Tanktype[1] = c.tanktype;
    Energia[1] = c.energia;
    Weapon[1] = c.weapon;
    ASSERT_TRUE(run_maarita(1, "wait 0.5\ntap 1\n"));
    SCOPED_TRACE(int(c.tanktype));
    EXPECT_EQ(up_arrow(122, 116), c.tank_up);
    EXPECT_EQ(down_arrow(122, 126), c.tank_dn);
    EXPECT_EQ(left_arrow(202, 115), c.energy_dn);
    EXPECT_EQ(right_arrow(212, 115), c.energy_up);
    EXPECT_EQ(left_arrow(165, 125), c.ase_dn);
    EXPECT_EQ(right_arrow(175, 125), c.ase_up);
  }
}

TEST_F(SettingsTest, TankTypeAndWeaponStopAtTheirTables) {
  Tanktype[0] = 0;
  Weapon[0] = 0;
  ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + click(kTankUp, 3) + click(kAseUp, 3) + "tap 1\n"));
  EXPECT_EQ(Tanktype[0], 2);
  EXPECT_EQ(Weapon[0], 2);

  // From values a damaged configuration left, the way down leads back into the tables
  // and up again only as far as their ends.
  Tanktype[0] = 4;
  Weapon[0] = 5;
  ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + click(kTankDn, 3) + click(kTankUp, 2) + click(kAseDn, 3) +
                                 click(kAseUp, 2) + "tap 1\n"));
  EXPECT_EQ(Tanktype[0], 2);
  EXPECT_EQ(Weapon[0], 3);
}

TEST_F(SettingsTest, WeaponFieldShowsTheNameOrNothing) {
  struct Case {
    uint8_t weapon;
    const char* name;
  } cases[] = {{0, "Normaali"}, {1, "Sirpalekranaatti"}, {2, "Laser"}, {3, "Suolain"}, {200, ""}};
  for (const Case& c : cases) {
    Weapon[0] = c.weapon;
    ASSERT_TRUE(run_maarita(0, "wait 0.5\ntap 1\n"));
    static Surface want;
    std::memset(want, 0, sizeof want);
    putstr(&sysfont, 154, 137, c.name, 15, segment_of(want));
    const uint8_t* s = headless::shown_screen();
    for (int y = 136; y < 144; ++y)
      for (int x = 151; x < 221; ++x)
        ASSERT_EQ(s[y * 320 + x] == 15, want[y * 320 + x] == 15) << c.name << " at " << x << "," << y;
  }
}

TEST_F(SettingsTest, EscCapturedClosesBothScreensWhileHeld) {
  ASSERT_TRUE(run(asetukset, "wait 0.5\n" + click(kPelaaja[2]) + "wait 0.5\n" + click(kBsh) +
                                 "down 1\nwait 1.5\nup 1\n"));
  EXPECT_EQ(sh[2], 1);
  EXPECT_EQ(player3.SHOOT, 1);
}

TEST_F(SettingsTest, TankPictureFollowsTheType) {
  unsigned char pictures[1200] = {};
  loadraw("gfx\\asettank.gfx", pictures, 0, 1200);
  unsigned char panel[24500] = {};
  loadraw("gfx\\asetuks.gfx", panel, 0, 24500);
  // Rows 116-135, columns 100-119; the panel picture's row r is stored 175 - (r - 12) rows in.
  auto area_is = [](const unsigned char* raw, int width, int left, int top, int height) {
    const uint8_t* s = headless::shown_screen();
    for (int y = 116; y <= 135; ++y)
      for (int x = 100; x <= 119; ++x)
        if (s[y * 320 + x] != raw[(height - (y - top)) * width + (x - left)]) return false;
    return true;
  };
  struct Case {
    uint8_t tanktype;
    At click;
    uint8_t shown;  // 3: no picture, the panel shows
  } cases[] = {{0, kTankUp, 1}, {1, kTankUp, 2}, {2, kTankDn, 1}, {6, kTankDn, 3}};
  for (const Case& c : cases) {
    Tanktype[0] = c.tanktype;
    ASSERT_TRUE(run_maarita(0, "wait 0.5\n" + click(c.click) + "tap 1\n"));
    SCOPED_TRACE(int(c.tanktype));
    if (c.shown < 3)
      EXPECT_TRUE(area_is(pictures + 400 * c.shown, 20, 100, 115, 20));
    else
      EXPECT_TRUE(area_is(panel, 140, 90, 12, 175));
  }
  EXPECT_EQ(Tanktype[0], 5) << "kept as it is until stepped into the pictures";
}

TEST_F(SettingsTest, PanelPictureCoversOnlyItsRectangle) {
  unsigned char panel[24500] = {};
  loadraw("gfx\\asetuks.gfx", panel, 0, 24500);
  std::memset(virtscr, 99, 64000);
  drawasetukset();
  EXPECT_EQ(virtscr[187 * 320 + 90], panel[0]) << "bottom row first";
  EXPECT_EQ(virtscr[13 * 320 + 229], panel[24499]);
  for (int y = 0; y < 200; ++y)
    for (int x : {89, 230}) ASSERT_EQ(virtscr[y * 320 + x], 99);
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(virtscr[12 * 320 + x], 99);
    ASSERT_EQ(virtscr[188 * 320 + x], 99);
  }
}

// ---- Additional settings screen ------------------------------------------------------

TEST_F(SettingsTest, RangeRunsDownToFiftyAndUpToAThousand) {
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + click(kRangeDn, 25) + "tap 1\n"));
  EXPECT_EQ(Maxrange, 50);
  EXPECT_EQ(left_arrow(203, 42), 15);

  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + hold(kRangeDn, 0.5) + hold(kRangeUp, 12) + "tap 1\n"));
  EXPECT_EQ(Maxrange, 1000);
  EXPECT_EQ(right_arrow(213, 42), 15);
  EXPECT_EQ(left_arrow(203, 42), 169);
}

TEST_F(SettingsTest, RangeOffTheStepsStillStopsAtTheEnds) {
  Maxrange = 55;
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + hold(kRangeDn, 1) + "tap 1\n"));
  EXPECT_EQ(Maxrange, 45);
  Maxrange = 1234;
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + hold(kRangeUp, 1) + "tap 1\n"));
  EXPECT_EQ(Maxrange, 1234);
}

TEST_F(SettingsTest, AmmoAtOneOnOpening) {
  Maxammo = 1;
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + click(kAmmoDn) + "tap 1\n"));
  EXPECT_EQ(Maxammo, 1);
  EXPECT_EQ(left_arrow(203, 27), 15);

  // The first click up enables the way down again.
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + click(kAmmoUp) + "shot " + shot("two.png") + "\n" +
                                     click(kAmmoDn, 2) + "tap 1\n"));
  EXPECT_EQ(read_shot("two.png")[31 * 320 + 205], 169);
  EXPECT_EQ(Maxammo, 1);
}

TEST_F(SettingsTest, AdditionalCheckBoxesAndDamagedNumbersFit) {
  Maxammo = 255;
  Maxrange = -32768;
  ASSERT_TRUE(run(lisaasetukset, "wait 0.5\n" + click(kMine) + hold(kAmmoUp, 0.5) + "tap 1\n"));
  EXPECT_EQ(Usemine, 0);
  EXPECT_EQ(Maxammo, 255) << "up does nothing above 50";
}

// ---- Key names -------------------------------------------------------------------------

TEST(RetkeyTest, EveryName) {
  std::vector<std::string> want(128, "TYHJ\x8E");
  const char* named[][2] = {
      {"2", "1"},         {"3", "2"},        {"4", "3"},         {"5", "4"},     {"6", "5"},
      {"7", "6"},         {"8", "7"},        {"9", "8"},         {"10", "9"},    {"11", "0"},
      {"12", "+"},        {"13", "`"},       {"14", "BkSpace"},  {"15", "Tab"},  {"16", "q"},
      {"17", "w"},        {"18", "e"},       {"19", "r"},        {"20", "t"},    {"21", "y"},
      {"22", "u"},        {"23", "i"},       {"24", "o"},        {"25", "p"},    {"26", "\x86"},
      {"27", "^"},        {"28", "Enter"},   {"29", "Ctrl"},     {"30", "a"},    {"31", "s"},
      {"32", "d"},        {"33", "f"},       {"34", "g"},        {"35", "h"},    {"36", "j"},
      {"37", "k"},        {"38", "l"},       {"39", "\x94"},     {"40", "\x84"}, {"41", "\xAB"},
      {"42", "VShift"},   {"43", "*"},       {"44", "z"},        {"45", "x"},    {"46", "c"},
      {"47", "v"},        {"48", "b"},       {"49", "n"},        {"50", "m"},    {"51", ";"},
      {"52", ":"},        {"53", "-"},       {"54", "OShift"},   {"56", "Alt"},  {"57", " "},
      {"58", "CapsLock"}, {"59", "F1"},      {"60", "F2"},       {"61", "F3"},   {"62", "F4"},
      {"63", "F5"},       {"64", "F6"},      {"65", "F7"},       {"66", "F8"},   {"67", "F9"},
      {"68", "F10"},      {"69", "NumLock"}, {"70", "ScrlLock"}, {"71", "Home"}, {"72", "Yl\x94s"},
      {"73", "PgUp"},     {"75", "Vasen"},   {"77", "Oikea"},    {"79", "End"},  {"80", "Alas"},
      {"81", "PgDn"},     {"82", "Ins"},     {"83", "Del"},      {"86", ">"},    {"87", "F11"},
      {"88", "F12"},
  };
  for (auto& n : named) want[std::stoi(n[0])] = n[1];
  for (int k = 0; k < 128; ++k) EXPECT_EQ(retkey(k), want[k]) << k;
  for (int k : {-1, -32768, 128, 255, 1000, 32767}) EXPECT_STREQ(retkey(k), "TYHJ\x8E") << k;
}

}  // namespace
