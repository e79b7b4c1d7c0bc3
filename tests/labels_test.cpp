// Every text fits its place: on the settings screens and in the widget gallery no pixel
// of any text lands on another widget, and editing a text box draws only inside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "state.h"
#include "test_support.h"
#include "virtual/font.h"

namespace {

// What a widget does not let text onto. A box (check box, spin button, scroll bar)
// takes no text at all; a holder (button, info or text box, list, window) takes its own
// inside its edges but none on them; a frame takes none on its two-pixel outline but
// its own title, which stands in the top edge.
enum class Kind { box, holder, frame };

struct Widget {
  const char* name;
  Kind kind;
  int x1, y1, x2, y2;
  const char* title = "";  // a frame's
};

struct Screen {
  const char* shot;
  std::vector<Widget> widgets;
};

Widget check(const char* name, int x, int y) { return {name, Kind::box, x, y, x + 8, y + 8}; }
Widget spin(const char* name, int x, int y) { return {name, Kind::box, x, y, x + 8, y + 8}; }

// The settings screens as the game lays them out.
const Screen kSettings = {"settings.png",
                          {{"Poistu", Kind::holder, 183, 167, 223, 177},
                           {"Pelaaja 1", Kind::holder, 100, 155, 140, 165},
                           {"Pelaaja 2", Kind::holder, 142, 155, 182, 165},
                           {"Pelaaja 3", Kind::holder, 184, 155, 223, 165},
                           {"Lisaasetukset", Kind::holder, 169, 143, 223, 153},
                           {"Pelitapa", Kind::frame, 97, 22, 223, 62, "Pelitapa"},
                           check("Loputon", 100, 30),
                           check("Maaratty", 100, 40),
                           spin("rounds down", 202, 50),
                           spin("rounds up", 212, 50),
                           {"Pelikentta", Kind::frame, 97, 67, 223, 100, "Pelikentt\x84"},
                           spin("map up", 212, 71),
                           spin("map down", 212, 81),
                           check("Arvotaan", 100, 88),
                           check("Nopeat luodit", 100, 105),
                           check("x2", 165, 105),
                           check("x3", 185, 105),
                           check("3 pelaajaa", 100, 120),
                           check("Nayta", 100, 135),
                           check("Wait retrace", 100, 145),
                           check("Tallenna", 100, 168)}};

Screen player_screen(const char* shot) {
  return {shot,
          {{"Poistu", Kind::holder, 183, 167, 223, 177},
           {"Nappaimet", Kind::frame, 97, 35, 223, 105, "N\x84pp\x84imet"},
           {"up key", Kind::holder, 145, 45, 175, 55},
           {"down key", Kind::holder, 145, 75, 175, 85},
           {"left key", Kind::holder, 110, 60, 140, 70},
           {"right key", Kind::holder, 180, 60, 210, 70},
           {"cannon key", Kind::holder, 110, 90, 140, 100},
           {"fire key", Kind::holder, 180, 90, 210, 100},
           {"Tankki", Kind::frame, 97, 110, 223, 146, "Tankki"},
           spin("tank up", 122, 116),
           spin("tank down", 122, 126),
           spin("energy down", 202, 115),
           spin("energy up", 212, 115),
           spin("weapon down", 165, 125),
           spin("weapon up", 175, 125)}};
}

const Screen kAdditional = {"additional.png",
                            {{"Poistu", Kind::holder, 183, 167, 223, 177},
                             spin("ammo up", 213, 27),
                             spin("ammo down", 203, 27),
                             spin("range up", 213, 42),
                             spin("range down", 203, 42),
                             check("Kimpoavat", 100, 60),
                             check("Omat luodit", 100, 70),
                             check("Miinat", 100, 80),
                             check("Pensaat", 100, 90)}};

// The gallery as tests/gallery/gallery.cpp lays it out.
std::vector<Widget> gallery_widgets() {
  return {{"Ikkuna", Kind::holder, 6, 6, 150, 100},
          {"info", Kind::holder, 12, 26, 144, 38},
          {"value", Kind::holder, 12, 44, 60, 56},
          {"text", Kind::holder, 12, 62, 144, 70},
          {"Painikkeet", Kind::frame, 156, 10, 312, 100, "Painikkeet"},
          {"OK", Kind::holder, 162, 18, 222, 32},
          {"Ei kaytossa", Kind::holder, 228, 18, 306, 32},
          {"Valikko", Kind::holder, 162, 36, 222, 50},
          check("Paalla", 162, 58),
          check("Pois", 162, 70),
          check("Lukittu", 162, 82),
          spin("up", 240, 58),
          spin("down", 240, 70),
          spin("left", 228, 82),
          spin("right", 252, 82),
          {"Listat", Kind::frame, 6, 108, 312, 192, "Listat"},
          {"list", Kind::holder, 12, 116, 130, 184},
          {"vbar", Kind::box, 140, 116, 148, 184},
          {"hbar", Kind::box, 156, 176, 306, 184}};
}

// Whether the text pixel (x, y) is on w where w lets no text go.
bool forbidden(const Widget& w, const FONT& font, int x, int y) {
  if (x < w.x1 || x > w.x2 || y < w.y1 || y > w.y2) return false;
  switch (w.kind) {
    case Kind::box:
      return true;
    case Kind::holder:
      return x == w.x1 || x == w.x2 || y == w.y1 || y == w.y2;
    case Kind::frame: {
      int title_end = w.x1 + 4 + strwidth(&font, w.title);
      bool top = y <= w.y1 + 1 && !(x >= w.x1 + 4 && x < title_end);
      return top || x <= w.x1 + 1 || x >= w.x2 - 1 || y >= w.y2 - 1;
    }
  }
  return false;
}

// The pixels of an 8-bit shot, read whole.
std::vector<uint8_t> pixels(const std::string& path) {
  test::IndexedPng png;
  EXPECT_TRUE(test::read_indexed_png(path, &png)) << path;
  png.pixels.resize(320 * 200);
  return png.pixels;
}

// Every text pixel (one that differs between the shot with the font and the one with
// an ink-less copy of it) that stands where a widget lets no text go.
std::vector<std::string> misplaced(const std::string& with, const std::string& without,
                                   const std::vector<Widget>& widgets, const FONT& font) {
  std::vector<uint8_t> a = pixels(with), b = pixels(without);
  std::vector<std::string> out;
  int text = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (a[y * 320 + x] == b[y * 320 + x]) continue;
      ++text;
      for (const Widget& w : widgets)
        if (forbidden(w, font, x, y))
          out.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") on " + w.name);
    }
  EXPECT_GT(text, 200) << with << ": the screen shows text";
  return out;
}

// A copy of the built game whose font has every glyph's ink cleared: the same widths
// and heights, so the same layout, and no text.
std::string inkless_copy() {
  std::string dir = test::enter_game_copy();
  std::string fnt = test::read_file("system.fnt");
  for (size_t i = 1062; i < fnt.size(); ++i) fnt[i] = 0;
  test::write_file("system.fnt", fnt);
  return dir;
}

void run(const std::string& dir, const std::string& command) {
  ASSERT_EQ(std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str()), 0) << command;
}

const char kSettingsScript[] =
    "wait 1.5\ntap 0x39\nwait 2\nclick 150 82\nwait 0.5\nshot settings.png\n"
    "click 120 160\nwait 0.5\nshot player1.png\nclick 203 172\nwait 1\n"
    "click 162 160\nwait 0.5\nshot player2.png\nclick 203 172\nwait 1\n"
    "click 204 160\nwait 0.5\nshot player3.png\nclick 203 172\nwait 1\n"
    "click 196 148\nwait 0.5\nshot additional.png\nclick 203 172\nwait 1\n"
    "click 203 172\nwait 2\ntap 1\nwait 2\n";

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    blank_ = inkless_copy();
    game_ = test::enter_game_copy();
    ASSERT_EQ(loadfont(&font_, "system.fnt"), 1);
    font_.vali = 1;  // as the game sets it
  }
  void TearDown() override { freefont(&font_); }

  std::string game_, blank_;
  FONT font_{};
};

TEST_F(Labels, NoTextOfTheSettingsScreensLandsOnAnotherWidget) {
  for (const std::string& dir : {game_, blank_}) {
    test::write_file(dir + "/labels.script", kSettingsScript);
    run(dir, "./kvor --headless --script labels.script --seed 1");
  }
  for (const Screen& s : {kSettings, player_screen("player1.png"), player_screen("player2.png"),
                          player_screen("player3.png"), kAdditional}) {
    for (const std::string& at : misplaced(game_ + "/" + s.shot, blank_ + "/" + s.shot, s.widgets, font_))
      ADD_FAILURE() << s.shot << ": text at " << at;
  }
}

TEST_F(Labels, NoTextOfTheGalleryLandsOnAnotherWidgetAndEditingStaysInTheField) {
  for (const std::string& dir : {game_, blank_})
    run(dir, std::string(KVOR_GALLERY) + " --headless --script " + KVOR_SOURCE_DIR "/tests/gallery/gallery.script");
  for (const char* shot : {"gallery-start.png", "gallery-checks.png", "gallery-list.png", "gallery-menu-chosen.png",
                           "gallery-editing.png", "gallery-text.png"}) {
    for (const std::string& at : misplaced(game_ + "/" + shot, blank_ + "/" + shot, gallery_widgets(), font_))
      ADD_FAILURE() << shot << ": text at " << at;
  }
  // Typing draws the text and the cursor inside the field only: nothing outside the text
  // box changes between the shot before editing and the one while editing.
  std::vector<uint8_t> before = pixels(game_ + "/gallery-menu-chosen.png");
  std::vector<uint8_t> editing = pixels(game_ + "/gallery-editing.png");
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if ((x < 12 || x > 144 || y < 62 || y > 70) && before[y * 320 + x] != editing[y * 320 + x])
        ADD_FAILURE() << "editing changed (" << x << ", " << y << "), outside the text box";
}

}  // namespace
