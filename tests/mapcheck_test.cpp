// The map checker: no warning for the shipped maps, each fault of a broken map named once.
#include "editor/mapcheck.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "game_support.h"
#include "headless.h"
#include "machine.h"
#include "png_shot.h"
#include "state.h"

namespace {

// Every line gets its CR LF, the last one too, so a file made here ends in a full line end. The
// row without END counts on this when it cuts a fixed number of characters.
std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

const std::vector<std::string> kGood = {
    "KVOR 1.0 MAP", "NAME",    "Hyva", "SURFACE", "0",     "PLAYER1", "20",    "20",  "PLAYER2", "280",
    "20",           "PLAYER3", "150",  "100",     "WALLS", "1",       "WALL",  "100", "40",      "105",
    "120",          "BUSHES",  "1",    "BUSH",    "150",   "20",      "MINES", "5",   "END"};

// kGood with lines [at, at + n) replaced by `with`.
std::vector<std::string> changed(size_t at, size_t n, const std::vector<std::string>& with) {
  std::vector<std::string> v = kGood;
  v.erase(v.begin() + long(at), v.begin() + long(at + n));
  v.insert(v.begin() + long(at), with.begin(), with.end());
  return v;
}

class MapCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The directory is noted before enter_game_copy() leaves it, since the tear-down has to go
    // back there.
    previous_ = new std::string(std::filesystem::current_path().string());
    test::enter_game_copy();
  }
  static void TearDownTestSuite() {
    test::enter_dir(*previous_);
    delete previous_;
  }
  void SetUp() override {
    test::fresh_world();
    loadcfg();
  }

  // Everything the checker warns of: the reader's notes, then the round's problems.
  static std::vector<MapNote> notes_of(const std::string& bytes) {
    // The reader leaves entries from an earlier map in place where the new one stores none, so
    // counts and entries are cleared first. Walls start at 4 because 0-3 are the border walls,
    // which no map file sets.
    Map.walls = Map.bushes = Map.mines = 0;
    for (int w = 4; w < MAXWALLS; ++w) wall[w].kaytossa = 0;
    for (Pensas& p : pensas) p.kaytossa = 0;
    std::vector<MapNote> notes;
    EXPECT_TRUE(readmap(bytes, &notes));
    for (const MapNote& n : round_problems(bytes, "t.map")) notes.push_back(n);
    return notes;
  }

  static std::string* previous_;
};
std::string* MapCheck::previous_ = nullptr;

TEST_F(MapCheck, TheShippedMapsGiveNoWarning) {
  std::vector<std::string> files;
  // find_files() returns bare names, so the directory is put back in front for check_maps().
  for (const std::string& f : machine::find_files("maps\\*.map")) files.push_back("maps/" + f);
  // Stands before the capture starts: a failed ASSERT returns from the test at once and would
  // otherwise leave stdout captured.
  ASSERT_GE(files.size(), 12u);
  testing::internal::CaptureStdout();
  int status = check_maps(files);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.find("warning"), std::string::npos) << out;
  for (const std::string& f : files) EXPECT_NE(out.find(f + ": \""), std::string::npos) << f;
  // Names in code page 437 reach the console as UTF-8.
  EXPECT_NE(out.find("\"J\xc3\xa4\xc3\xa4tikk\xc3\xb6\""), std::string::npos) << out;
}

TEST_F(MapCheck, TheGoodMapGivesNoWarning) { EXPECT_TRUE(notes_of(crlf(kGood)).empty()); }

// One fault with the warning it must give. The kind and the piece of text together pick the note
// out, as one broken file may well give several.
struct Broken {
  const char* what;
  std::string bytes;
  MapNote::Kind kind;
  int line;          // 0: a fault of the round, with no line
  const char* text;  // a piece of the warning
};

TEST_F(MapCheck, EachFaultOfABrokenMapGivesItsWarning) {
  std::string lf;
  for (const std::string& l : kGood) lf += l + "\n";
  std::string no_end = crlf(kGood);
  no_end.resize(no_end.size() - 5);
  const Broken table[] = {
      {"surface 7", crlf(changed(4, 1, {"7"})), MapNote::kLimited, 5,
       "SURFACE 7 is out of range 0-2: taken as 2"},
      {"start x 400", crlf(changed(9, 1, {"400"})), MapNote::kLimited, 10,
       "PLAYER2 x 400 is out of range 0-300"},
      {"start y -30", crlf(changed(7, 1, {"-30"})), MapNote::kLimited, 8,
       "PLAYER1 y -30 is out of range 0-154: taken as 0"},
      {"50 walls", crlf(changed(15, 1, {"50"})), MapNote::kMissing, 30, "WALLS gives 35 but 1"},
      {"50 walls limited", crlf(changed(15, 1, {"50"})), MapNote::kLimited, 16,
       "WALLS 50 is out of range 0-35"},
      {"wall x2 500", crlf(changed(19, 1, {"500"})), MapNote::kLimited, 20,
       "WALL x2 500 is out of range 0-319: taken as 319"},
      {"a bush beyond the count", crlf(changed(23, 3, {"BUSH", "150", "20", "BUSH", "10", "20"})),
       MapNote::kIgnored, 27, "BUSH beyond the 1 of BUSHES: never used"},
      {"a second bush beyond", crlf(changed(23, 3, {"BUSH", "1", "2", "BUSH", "3", "4", "BUSH", "5", "6"})),
       MapNote::kIgnored, 30, "BUSH beyond the count of BUSHES: ignored"},
      {"a keyword in lower case", crlf(changed(28, 0, {"mines", "7"})), MapNote::kIgnored, 29,
       "'mines' is no keyword"},
      {"free text", crlf(changed(1, 0, {"tekija: joku"})), MapNote::kIgnored, 2,
       "'tekija: joku' is no keyword"},
      {"line feeds only", lf, MapNote::kLineEnd, 1, "does not end in CR LF, nor do 28 lines after it"},
      {"a four-digit value", crlf(changed(19, 1, {"1050"})), MapNote::kCut, 20, "longer than 5 characters"},
      {"no number", crlf(changed(27, 1, {"x5"})), MapNote::kNotNumber, 28,
       "'x5' is no plain number: read as 0"},
      {"no END", no_end, MapNote::kNoEnd, 29, "no END line"},
      {"text after END", crlf(kGood) + "loppu\r\n", MapNote::kIgnored, 30, "what follows END is not read"},
      {"fewer walls than their count", crlf(changed(15, 1, {"2"})), MapNote::kMissing, 30,
       "WALLS gives 2 but 1 WALL entries were stored"},
      {"a start on a wall", crlf(changed(12, 2, {"95", "50"})), MapNote::kStartTouches, 0,
       "PLAYER3 starts touching a wall"},
      {"a wall in the border", crlf(changed(17, 4, {"0", "0", "319", "2"})), MapNote::kWallOutside, 0,
       "WALL 1 (0, 0)-(319, 2) lies outside the field"},
      {"swapped corners", crlf(changed(17, 4, {"105", "40", "100", "120"})), MapNote::kWallSwapped, 0,
       "WALL 1 (105, 40)-(100, 120) has its corners swapped"},
  };
  for (const Broken& b : table) {
    SCOPED_TRACE(b.what);
    // Noting changes nothing of what is read.
    auto stored = [](const std::string& bytes, std::vector<MapNote>* notes) {
      // Both reads start from the same reset world, so a difference in the bytes compared can come
      // only from asking for notes.
      reset_world();
      readmap(bytes, notes);
      return std::string(reinterpret_cast<const char*>(&world), sizeof world);
    };
    std::vector<MapNote> unused;
    EXPECT_TRUE(stored(b.bytes, nullptr) == stored(b.bytes, &unused));
    std::vector<MapNote> notes = notes_of(b.bytes);
    int found = 0;
    // Other notes may stand beside the expected one, but that one must come exactly once and carry
    // its line. If it does not, all notes are printed to show what came instead.
    for (const MapNote& n : notes)
      if (n.kind == b.kind && n.text.find(b.text) != std::string::npos) {
        found += 1;
        EXPECT_EQ(n.line, b.line) << n.text;
      }
    EXPECT_EQ(found, 1);
    if (found != 1)
      for (const MapNote& n : notes) ADD_FAILURE() << n.line << ": " << n.text;
  }
}

TEST_F(MapCheck, AFileThatIsNoMapMakesTheExitStatusOne) {
  std::string dir = test::temp_dir();
  test::write_file(dir + "/good.map", crlf(kGood));
  test::write_file(dir + "/bad.map", "KVOR 0.9 MAP\r\nEND\r\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_maps({dir + "/good.map"}), 0);
  // One bad file is enough for status 1, even after a good one.
  EXPECT_EQ(check_maps({dir + "/good.map", dir + "/bad.map"}), 1);
  EXPECT_EQ(check_maps({dir + "/missing.map"}), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(dir + "/bad.map: not a map"), std::string::npos) << out;
  EXPECT_NE(out.find(dir + "/missing.map: cannot be read"), std::string::npos) << out;
  // The listing shows the corners as the file has them: y 40 here, though the reader stores it 25
  // lower on the screen, as 65.
  EXPECT_NE(out.find("walls 1\n    (100, 40)-(105, 120)\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// Takes what the screen shows when the battle asks for its second frame's controls, that
// is the first frame as drawn, and then leaves the round with Esc.
class FirstFrame : public ControlSource {
 public:
  FrameInput controls() override {
    // The first call comes before anything is drawn, so the screen is taken on the second. 64000
    // bytes are 320 x 200 pixels, and 768 are three components for 256 colours. Both are copied in
    // the same call, before Esc can change what is shown.
    if (++calls_ == 2) {
      screen.assign(headless::shown_screen(), headless::shown_screen() + 64000);
      std::array<uint8_t, 768> dac = headless::hardware_palette();
      colours.assign(dac.begin(), dac.end());
      headless::key_down(1);
    }
    return FrameInput{{0, 0, 0}};
  }
  std::vector<uint8_t> screen, colours;

 private:
  int calls_ = 0;
};

// The preview of every shipped map is the first frame of a three-player round started on
// it from the menu with the same seed: status strip, walls, bushes, tanks and mines.
TEST_F(MapCheck, ThePreviewOfEveryShippedMapIsTheFirstFrameOfARoundOnIt) {
  std::vector<std::string> files = machine::find_files("maps\\*.map");
  std::string out = test::temp_dir() + "/preview.png";
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(files[f]);
    // Each map gets its own seed, used for the round and again for the preview. Both sides also
    // run fresh_world(), setsystem() and loadcfg() in the same order, so that random placement can
    // come out alike.
    const uint32_t seed = 11 + uint32_t(f);
    test::fresh_world(seed);
    setsystem();
    loadcfg();
    Randommap = 0;
    // The round picks its map by index, so files must keep the order find_files() gave.
    Selectedmap = uint8_t(f);
    Player3 = 1;
    FirstFrame first;
    set_control_source(&first);
    fadeout(0);
    uusipeli();
    peli();
    // The source is a local of this pass and must be unhooked before it goes. This also comes
    // before the ASSERT, which could return early.
    set_control_source(nullptr);
    // Empty if the battle never asked for a second frame, which would make the comparison below
    // meaningless.
    ASSERT_EQ(first.screen.size(), 64000u);

    test::fresh_world(seed);
    setsystem();
    loadcfg();
    ASSERT_EQ(render_map("maps/" + files[f], out, seed), 0);
    test::IndexedPng png;
    ASSERT_TRUE(test::read_indexed_png(out, &png));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    EXPECT_TRUE(png.pixels == first.screen);
    std::vector<uint8_t> widened;
    // The PNG palette holds widened components, so the captured ones go through the same widening
    // before the two are compared.
    for (uint8_t v : first.colours) widened.push_back(png_shot::widen(v));
    EXPECT_TRUE(png.palette == widened);
    // The round had its mines and bushes to show.
    EXPECT_GT(Map.mines + Map.bushes, 0);
  }
}

}  // namespace
