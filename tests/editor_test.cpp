// The map editor driven by headless scripts: an editing session gives exactly the file
// expected, saving again gives the same bytes, shipped maps come back unchanged, and
// every limit refuses with a message instead of taking the edit.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "game_support.h"
#include "headless.h"
#include "machine.h"
#include "state.h"

namespace {

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A headless script, one command a line.
struct Script {
  std::string text = "wait 2.5\n";  // the editor fades in first
  Script& add(const std::string& line) {
    text += line + "\n";
    return *this;
  }
  // The pointer is there before the press: the editor reads x, y and the buttons apart.
  Script& click(int x, int y) {
    std::string at = std::to_string(x) + " " + std::to_string(y);
    return add("move " + at).add("wait 0.02").add("click " + at).add("wait 0.4");
  }
  Script& drag(int x1, int y1, int x2, int y2) {
    add("move " + std::to_string(x1) + " " + std::to_string(y1)).add("press").add("wait 0.2");
    add("move " + std::to_string(x2) + " " + std::to_string(y2)).add("wait 0.2");
    return add("release").add("wait 0.4");
  }
  // Keys held shorter than the text box's 125 ms pause, with a gap, so each counts once.
  Script& key(int code) {
    char c[16];
    std::snprintf(c, sizeof c, "0x%02X", code);
    return add(std::string("tap ") + c + " 0.08").add("wait 0.07");
  }
  Script& type(const std::string& s) {
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first[] = {0x10, 0x1E, 0x2C};
    for (char ch : s) {
      if (ch == '.') key(0x34);
      for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
          if (rows[r][i] == ch) key(first[r] + i);
      if (ch >= '1' && ch <= '9') key(0x02 + ch - '1');
      if (ch == '0') key(0x0B);
    }
    return *this;
  }
  Script& erase(int n) {
    for (int i = 0; i < n; ++i) key(0x0E);
    return *this;
  }
  // The save dialog: the name and the file name typed over `erase_name` and `erase_file`
  // bytes of what they held ("" keeps it), then its Tallenna.
  Script& save(int erase_name, const std::string& name, int erase_file, const std::string& file) {
    click(50, 18);
    if (erase_name > 0 || !name.empty())
      click(150, 82).erase(erase_name).type(name).key(0x1C).add("wait 0.3");
    if (erase_file > 0 || !file.empty())
      click(140, 96).erase(erase_file).type(file).key(0x1C).add("wait 0.3");
    return click(127, 111);
  }
  Script& shot(const std::string& path) { return add("shot " + path); }
};

// Tool check boxes and spin buttons of the tool bar.
constexpr int kSiirra[2] = {41, 6}, kPensas[2] = {112, 6}, kMinesUp[2] = {201, 6};

// The row where the message box (rows 13-24) puts a text, centred for the font's glyph height.
int message_y(const char* text) { return (13 + 24) / 2 - sysfont.kirjain[uint8_t(text[1])].korkeus / 2 + 1; }

class Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    previous_ = new std::string(std::filesystem::current_path().string());
    test::enter_game_copy();
  }
  static void TearDownTestSuite() {
    test::enter_dir(*previous_);
    delete previous_;
  }
  void SetUp() override { dir_ = test::temp_dir() + "/"; }

  // Runs the editor on `file` of the scratch directory, on a machine just started, until
  // the script has run out and closed the window.
  void edit(const std::string& file, const Script& s) {
    test::fresh_world();
    setsystem();
    loadcfg();
    resetmouse();
    ASSERT_EQ(headless::run_script(s.text, true), "");
    try {
      kenttaeditori(dir_ + file);
    } catch (const machine::WindowClosed&) {
    }
    EXPECT_FALSE(editor_open());
    EXPECT_FALSE(headless::script_pending());
  }

  // The message the tool bar shows in `shot`.
  bool says(const std::string& shot, const char* text) {
    test::IndexedPng png;
    if (!test::read_indexed_png(shot, &png)) return false;
    return test::shows_text(png.pixels.data(), 104, message_y(text), text, 1, 102, 315);
  }

  std::string dir_;
  static std::string* previous_;
};
std::string* Editor::previous_ = nullptr;

const std::string kSession =
    crlf({"KVOR 1.0 MAP", "NAME",    "koe", "SURFACE", "0",     "PLAYER1", "20",     "76", "PLAYER2", "280",
          "76",           "PLAYER3", "150", "140",     "WALLS", "2",       "WALL",   "60", "35",      "120",
          "55",           "WALL",    "200", "95",      "260",   "105",     "BUSHES", "1",  "BUSH",    "150",
          "24",           "MINES",   "2",   "END"});

TEST_F(Editor, AnEditingSessionGivesExactlyTheFileExpected) {
  Script s;
  s.drag(60, 60, 120, 80).drag(260, 130, 200, 120);  // the second drawn right to left
  s.click(kPensas[0], kPensas[1]).click(160, 60);
  s.click(kMinesUp[0], kMinesUp[1]).click(kMinesUp[0], kMinesUp[1]);
  s.click(kSiirra[0], kSiirra[1]).drag(30, 112, 30, 150).shot(dir_ + "moved.png");
  s.add("down 0x1D").key(0x2C).add("up 0x1D").add("wait 0.3").shot(dir_ + "undone.png");
  s.save(11, "koe", 8, "koe.map").shot(dir_ + "saved.png");
  edit("uusi.map", s);
  EXPECT_EQ(test::read_file(dir_ + "koe.map"), kSession);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "uusi.map"));
  EXPECT_TRUE(says(dir_ + "moved.png", "Pelaajan 1 aloituspaikka siirretty"));
  EXPECT_TRUE(says(dir_ + "undone.png", "Kumottu"));
  EXPECT_TRUE(says(dir_ + "saved.png", "Tallennettu: koe.map"));

  // Read back and saved under another name: the same bytes.
  Script again;
  again.save(0, "", 7, "toinen.map");
  edit("koe.map", again);
  EXPECT_EQ(test::read_file(dir_ + "toinen.map"), kSession);
}

TEST_F(Editor, RedoTakesBackWhatUndoTookAndANewEditDropsIt) {
  Script s;
  s.drag(60, 60, 120, 80).drag(200, 120, 260, 130);
  s.add("down 0x1D").key(0x2C).key(0x2C).key(0x15).add("up 0x1D").add("wait 0.3");
  s.save(0, "", 8, "redo.map");
  s.add("down 0x1D").key(0x2C).add("up 0x1D").add("wait 0.3");
  s.drag(100, 150, 140, 160)
      .add("down 0x1D")
      .key(0x15)
      .add("up 0x1D")
      .add("wait 0.3")
      .shot(dir_ + "noredo.png");
  s.save(0, "", 8, "new.map");
  edit("uusi.map", s);
  std::string redo = test::read_file(dir_ + "redo.map");
  EXPECT_NE(redo.find("WALLS\r\n1\r\nWALL\r\n60\r\n35\r\n120\r\n55\r\nBUSHES"), std::string::npos) << redo;
  std::string fresh = test::read_file(dir_ + "new.map");
  EXPECT_NE(fresh.find("WALLS\r\n1\r\nWALL\r\n100\r\n125\r\n140\r\n135\r\nBUSHES"), std::string::npos)
      << fresh;
  EXPECT_TRUE(says(dir_ + "noredo.png", "Ei uudelleen teht\x84v\x84\x84"));
}

TEST_F(Editor, EveryShippedMapOpenedAndSavedUnchangedIsByteIdentical) {
  for (const std::string& file : machine::find_files("maps\\*.map")) {
    SCOPED_TRACE(file);
    std::string bytes = test::read_file("maps/" + file);
    test::write_file(dir_ + file, bytes);
    Script s;
    s.save(0, "", int(file.size()), "ulos.map");
    edit(file, s);
    EXPECT_EQ(test::read_file(dir_ + "ulos.map"), bytes);
    std::filesystem::remove(dir_ + "ulos.map");
  }
}

// The settings screen opened with F2 in a battle may open the editor: the battle's world
// and background are as they were when it is left, however it was used.
TEST_F(Editor, TestPlayShowsTheMapAndABattleGoingOnFindsItsWorldAsItWas) {
  test::fresh_world();
  setsystem();
  loadcfg();
  resetmouse();
  Randommap = 0;
  Selectedmap = 3;
  uusipeli();
  player1.x = 123;  // the battle has moved on
  World before = world;
  std::vector<uint8_t> background(tausta, tausta + 64000);
  Script s;
  s.drag(60, 60, 120, 80).click(17, 18).add("wait 3").shot(dir_ + "testplay.png");
  s.add("tap 1").add("wait 3").shot(dir_ + "back.png").click(83, 18);
  s.add("wait 0.5").click(160, 107).add("wait 2");
  ASSERT_EQ(headless::run_script(s.text, true), "");
  try {
    kenttaeditori(dir_ + "uusi.map");
  } catch (const machine::WindowClosed&) {
  }
  // Testaa played the map as it stood, new wall and all, and came back to the editor.
  test::IndexedPng play, back;
  ASSERT_TRUE(test::read_indexed_png(dir_ + "testplay.png", &play));
  ASSERT_TRUE(test::read_indexed_png(dir_ + "back.png", &back));
  EXPECT_EQ(play.pixels[70 * 320 + 90], 56) << "inside of the wall drawn";
  EXPECT_TRUE(test::shows_text(play.pixels.data(), 30, 3, "Energia: 75", 0, 30, 100));
  EXPECT_TRUE(test::shows_text(back.pixels.data(), 104, message_y("Takaisin editorissa"), "Takaisin editorissa", 1, 102, 315));
  EXPECT_EQ(std::memcmp(&world, &before, sizeof world), 0);
  EXPECT_TRUE(std::equal(background.begin(), background.end(), tausta));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "uusi.map"));
}

// A map with n walls of 6 x 6 in a row along the top of the field, clear of the tanks.
std::string walls_map(int n, int bushes) {
  std::vector<std::string> l = {
      "KVOR 1.0 MAP", "NAME", "T\x84ysi", "SURFACE", "0",   "PLAYER1", "20",    "76",
      "PLAYER2",      "280",  "76",       "PLAYER3", "150", "140",     "WALLS", std::to_string(n)};
  for (int i = 0; i < n; ++i) {
    for (const char* k : {"WALL"}) l.push_back(k);
    l.push_back(std::to_string(5 + 8 * i));
    l.push_back("5");
    l.push_back(std::to_string(10 + 8 * i));
    l.push_back("10");
  }
  l.push_back("BUSHES");
  l.push_back(std::to_string(bushes));
  for (int i = 0; i < bushes; ++i) {
    l.push_back("BUSH");
    l.push_back(std::to_string(5 + 7 * i));
    l.push_back("150");
  }
  l.push_back("MINES");
  l.push_back("0");
  l.push_back("END");
  return crlf(l);
}

struct Refused {
  const char* what;
  std::string map;
  std::vector<std::string> steps;  // script lines after the fade-in
  const char* message;
};

TEST_F(Editor, EveryLimitRefusesTheEditWithAMessage) {
  auto lines = [](Script s) {
    std::vector<std::string> v;
    size_t at = s.text.find('\n') + 1;
    while (at < s.text.size()) {
      size_t end = s.text.find('\n', at);
      v.push_back(s.text.substr(at, end - at));
      at = end + 1;
    }
    return v;
  };
  const Refused table[] = {
      {"the 36th wall", walls_map(35, 0), lines(Script().drag(60, 60, 120, 80)), "Enint\x84\x84n 35 muuria"},
      {"the 41st bush", walls_map(0, 40), lines(Script().click(kPensas[0], kPensas[1]).click(160, 60)),
       "Enint\x84\x84n 40 pensasta"},
      {"the 20th mine is the last", walls_map(0, 0), lines([] {
         Script s;
         for (int i = 0; i < 21; ++i) s.click(kMinesUp[0], kMinesUp[1]);
         return s;
       }()),
       "Enint\x84\x84n 20 miinaa"},
      {"a wall over a tank", walls_map(0, 0), lines(Script().drag(10, 90, 60, 130)),
       "Pelaajan 1 tankki osuisi muuriin"},
      {"a tank onto a wall", walls_map(1, 0),
       lines(Script().click(kSiirra[0], kSiirra[1]).drag(30, 112, 8, 40)),
       "Pelaajan 1 tankki osuisi muuriin"},
      {"a wall in the border", walls_map(0, 0), lines(Script().drag(100, 25, 140, 27)),
       "Muurin pit\x84\x84 olla kent\x84ll\x84"},
      {"a wall of a click", walls_map(0, 0), lines(Script().drag(100, 60, 100, 60)),
       "Muuri on liian pieni: ved\x84 suorakaide"},
      {"a file name in capitals", walls_map(0, 0),
       lines(Script().drag(60, 60, 120, 80).save(0, "", 8, "KOE.MAP")),
       "Tiedostonimeksi 1-8 merkki\x84 a-z, 0-9 tai _ ja .map"},
  };
  for (const Refused& r : table) {
    SCOPED_TRACE(r.what);
    test::write_file(dir_ + "raja.map", r.map);
    Script s;
    for (const std::string& l : r.steps) s.add(l);
    s.shot(dir_ + "refused.png").save(0, "", 8, "ulos.map");
    edit("raja.map", s);
    EXPECT_TRUE(says(dir_ + "refused.png", r.message));
    std::string out = test::read_file(dir_ + "ulos.map");
    std::filesystem::remove(dir_ + "ulos.map");
    if (std::string(r.what) == "the 20th mine is the last") {
      EXPECT_NE(out.find("MINES\r\n20\r\n"), std::string::npos);
    } else if (std::string(r.what) == "a file name in capitals") {
      EXPECT_FALSE(std::filesystem::exists(dir_ + "KOE.MAP"));
      EXPECT_NE(out.find("WALLS\r\n1\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(out, r.map);  // nothing was taken
    }
  }
}

}  // namespace
