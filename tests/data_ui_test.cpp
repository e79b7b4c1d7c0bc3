// The interface data as built: file sizes, the font and how the game's texts fit, menu.pal's
// roles, and a builder that gives the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "virtual/font.h"

namespace {

const std::string kGame = KVOR_GAME_DIR;

class DataUi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new FONT{};
    result_ = loadfont(font_, (kGame + "/system.fnt").c_str());
    font_->vali = 1;  // as the game sets it after loading
  }
  static void TearDownTestSuite() {
    freefont(font_);
    delete font_;
  }
  static FONT* font_;
  static int result_;
};
FONT* DataUi::font_ = nullptr;
int DataUi::result_ = 0;

TEST_F(DataUi, FilesHaveTheirExactSizes) {
  struct Case {
    const char* file;
    uintmax_t size;
  } cases[] = {
      {"gfx/logomenu.gfx", 130520}, {"gfx/asetuks.gfx", 24500}, {"logo.pal", 768}, {"menu.pal", 768}};
  for (const Case& c : cases) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(kGame + "/" + c.file, ec), c.size) << c.file;
  }
}

// Six rows: the toolkit's boxes are 9 rows high and a text box draws its text from y1 + 2
// and its cursor at y1 + height + 1, so more rows would reach its bottom edge.
TEST_F(DataUi, FontLoadsWithOneHeight) {
  ASSERT_EQ(result_, 1);
  int height = font_->kirjain[0].korkeus;
  EXPECT_EQ(height, 6);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(font_->kirjain[c].korkeus, height) << "glyph " << c;
  for (int c = 32; c < 127; ++c) EXPECT_GT(font_->kirjain[c].leveys, 0) << "glyph " << c;
  for (int c : {0x15, 0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99, 0xAB}) EXPECT_GT(font_->kirjain[c].leveys, 0) << c;
  EXPECT_EQ(font_->kirjain[0].leveys, 0);
  EXPECT_EQ(font_->kirjain[0xE1].leveys, 0);
}

// Every byte of the text has a glyph (space included), and the text drawn from column x
// ends at column `last` or before.
void expect_fits(const FONT* f, const char* text, int x, int last) {
  for (const char* p = text; *p; ++p)
    EXPECT_GT(f->kirjain[uint8_t(*p)].leveys, 0) << "no glyph " << int(uint8_t(*p)) << " in '" << text << "'";
  EXPECT_LE(x + strwidth(f, text) - 1, last) << "'" << text << "' from " << x;
}

// A label centred as the toolkit centres it stays off the button's outline.
void expect_fits_button(const FONT* f, const char* text, int x1, int x2) {
  int w = strwidth(f, text);
  int tx = (x1 + x2) / 2 - w / 2;
  expect_fits(f, text, tx, x2 - 1);
  EXPECT_GT(tx, x1) << "'" << text << "' in " << x1 << "-" << x2;
}

TEST_F(DataUi, TextsFitWhereTheGameDrawsThem) {
  ASSERT_EQ(result_, 1);
  struct Case {
    const char* text;
    int x, last;
  } cases[] = {
      // settings: check box labels start 2 columns right of their box
      {"Loputon", 110, 221},
      {"M\x84\x84r\x84tty kierrosm\x84\x84r\x84", 110, 221},
      {"Pelikierroksien m\x84\x84r\x84", 105, 185},
      {"50", 190, 199},
      {"ABCDEFGH.MAP", 105, 209},
      {"Arvotaan pelikentt\x84", 110, 211},
      {"Nopeat luodit", 110, 164},
      {"x2", 175, 184},
      {"x3", 195, 222},
      {"3 pelaajaa", 110, 222},
      {"N\x84yt\x84 p\x84ivitystaajuus", 110, 221},
      {"Wait retrace", 110, 168},
      {"Tallenna asetukset", 110, 182},
      {"Pelitapa", 101, 222},
      {"Pelikentt\x84", 101, 222},
      // player setup
      {"Pelaaja 3", 100, 222},
      {"N\x84pp\x84imet", 101, 222},
      {"Tankki", 101, 222},
      {"Eteen", 145, 222},
      {"Taakse", 145, 222},
      {"Vasen", 110, 222},
      {"Oikea", 180, 222},
      {"Tykki", 110, 222},
      {"Ammu", 180, 222},
      {"Energia", 150, 181},
      {"250", 186, 199},
      {"Ase", 150, 164},
      {"Normaali", 154, 220},
      {"Sirpalekranaatti", 154, 220},
      {"Laser", 154, 220},
      {"Suolain", 154, 220},
      // additional settings
      {"Max ammuksia lennossa", 100, 185},
      {"Ammuksia lentomatka", 100, 185},
      {"50", 190, 201},
      {"1000", 188, 201},
      {"Kimpoavat ammukset", 110, 222},
      {"Omat luodit tappavat", 110, 222},
      {"Miinat k\x84yt\x94ss\x84", 110, 222},
      {"Pensaat k\x84yt\x94ss\x84", 110, 222},
      // results and map information, inside the panel's sunken field
      {"Kierroksen 50/50 voittaja: Pelaaja 3", 98, 226},
      {"Kierroksen 255 voittaja: Pelaaja 3", 98, 226},
      {"Kierroksella 255 ei voittajaa", 98, 226},
      {"Aika 59 min 59 sek", 100, 226},
      {"Laukaukset: 65535", 105, 226},
      {"Osumaprosentti: 37.5%", 105, 226},
      {"Osumaprosentti: 100.0%", 105, 226},
      {"Tiedosto: ABCDEFGH.MAP", 100, 226},
      {"Sein\x84i\x84: 40", 100, 226},
      {"Pensaita: 40", 100, 226},
      {"Miinoja: 20", 100, 226},
      {"Nimet\x94n", 98, 226},
  };
  for (const Case& c : cases) expect_fits(font_, c.text, c.x, c.last);

  struct ButtonCase {
    const char* text;
    int x1, x2;
  } buttons[] = {
      {"Pelaaja 1", 100, 140},
      {"Pelaaja 2", 142, 182},
      {"Pelaaja 3", 184, 223},
      {"Lis\x84"
       "asetukset",
       169, 223},
      {"Poistu", 183, 223},
      {"OK", 140, 180},
  };
  for (const ButtonCase& b : buttons) expect_fits_button(font_, b.text, b.x1, b.x2);
}

TEST_F(DataUi, EveryKeyNameFitsItsButton) {
  ASSERT_EQ(result_, 1);
  const char* names[] = {
      "1",      "2",        "3",       "4",   "5",    "6",        "7",       "8",        "9",    "0",
      "+",      "`",        "BkSpace", "Tab", "q",    "w",        "e",       "r",        "t",    "y",
      "u",      "i",        "o",       "p",   "\x86", "^",        "Enter",   "Ctrl",     "a",    "s",
      "d",      "f",        "g",       "h",   "j",    "k",        "l",       "\x94",     "\x84", "\xAB",
      "VShift", "*",        "z",       "x",   "c",    "v",        "b",       "n",        "m",    ";",
      ":",      "-",        "OShift",  "Alt", " ",    "CapsLock", "F1",      "F2",       "F3",   "F4",
      "F5",     "F6",       "F7",      "F8",  "F9",   "F10",      "NumLock", "ScrlLock", "Home", "Yl\x94s",
      "PgUp",   "Vasen",    "Oikea",   "End", "Alas", "PgDn",     "Ins",     "Del",      ">",    "F11",
      "F12",    "TYHJ\x8E", "Valitse"};
  for (const char* name : names) {
    expect_fits_button(font_, name, 145, 175);  // Bup, the same width as the other five
    expect_fits_button(font_, name, 110, 140);
  }
}

// Relative luminance in the 6-bit colours the display shows.
double luminance(const std::string& pal, int i) {
  auto c = [&](int k) { return double(uint8_t(pal[size_t(i * 3 + k)]) >> 2) / 63.0; };
  return 0.30 * c(0) + 0.59 * c(1) + 0.11 * c(2);
}

TEST_F(DataUi, MenuPaletteRolesStandApart) {
  std::string pal = test::read_file(kGame + "/menu.pal");
  ASSERT_EQ(pal.size(), 768u);
  struct Pair {
    int ink, ground;
    double contrast;
  } pairs[] = {
      {169, 62, 0.35},  // labels on the widget face
      {145, 62, 0.25},  // highlight edges, the version text on the about box
      {15, 62, 0.25},   // shadow edges
      {15, 27, 0.45},   // numbers on value fields
      {169, 15, 0.15},  // an enabled arrow beside a disabled one
      {0, 7, 0.40},     // "Valitse" in the toolkit's default look
      {8, 7, 0.20},     // its shadow
      {145, 7, 0.15},   // its highlight
  };
  for (const Pair& p : pairs)
    EXPECT_GE(std::fabs(luminance(pal, p.ink) - luminance(pal, p.ground)), p.contrast)
        << p.ink << " on " << p.ground;
}

TEST_F(DataUi, AboutStripIsTransparentAroundItsLogo) {
  std::string gfx = test::read_file(kGame + "/gfx/logomenu.gfx");
  ASSERT_EQ(gfx.size(), 130520u);
  int clear = 0;
  for (size_t i = 128000; i < gfx.size(); ++i) clear += gfx[i] == 0;
  // The box colour shows around the letters; the letters cover a good part of the strip.
  EXPECT_GT(clear, 2520 / 10);
  EXPECT_LT(clear, 2520 * 4 / 5);
  // Its corners are clear, so the strip has no visible edge on the box.
  for (size_t corner : {0u, 104u, 23u * 105u, 23u * 105u + 104u}) EXPECT_EQ(gfx[128000 + corner], 0);
}

TEST(DataUiBuilder, GivesTheSameBytesOnEveryRun) {
  std::string databuild = kGame + "/../tools/databuild";
  ASSERT_TRUE(std::filesystem::exists(databuild)) << databuild;
  std::string first = test::temp_dir(), second = test::temp_dir();
  ASSERT_EQ(std::system((databuild + " " + first + " >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((databuild + " " + second + " >/dev/null").c_str()), 0);
  for (const char* file : {"system.fnt", "logo.pal", "menu.pal", "gfx/logomenu.gfx", "gfx/asetuks.gfx"}) {
    std::string a = test::read_file(first + "/" + file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_TRUE(a == test::read_file(second + "/" + file)) << file << " differs between runs";
    EXPECT_TRUE(a == test::read_file(kGame + "/" + file)) << file << " differs from the built one";
  }
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
}

}  // namespace
