// Font files, glyph and string drawing, and string widths.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

struct Glyph {
  int code, leveys, korkeus;
};

// A font file: the header with the given glyph table, then `data` as glyph data.
std::string font_file(int32_t datasize, uint8_t vali, const std::vector<Glyph>& glyphs,
                      const std::string& data, const char* tunniste = "FNT") {
  std::string f(1062, '\0');
  std::memcpy(&f[0], tunniste, 3);
  f[3] = 'x';
  std::memcpy(&f[4], "test font", 9);
  for (int i = 0; i < 4; ++i) f[29 + i] = char(uint32_t(datasize) >> (8 * i));
  for (int i = 0; i < 4; ++i) f[33 + i] = char(0xAB);  // a stored pointer, meaningless
  f[37] = char(vali);
  for (int c = 0; c < 256; ++c) {  // stored glyph pointers that must be ignored
    f[38 + 4 * c + 2] = char(0x34);
    f[38 + 4 * c + 3] = char(0x12);
  }
  for (const Glyph& g : glyphs) {
    f[38 + 4 * g.code] = char(g.leveys);
    f[38 + 4 * g.code + 1] = char(g.korkeus);
  }
  return f + data;
}

int open_descriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

Surface canvas;

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    dir = test::temp_dir();
    previous = test::enter_dir(dir);
    seg = segment_of(canvas);
    std::memset(canvas, 0, sizeof canvas);
  }
  void TearDown() override {
    freefont(&font);
    test::enter_dir(previous);
  }

  // Loads `bytes` written as fonts\test.fnt, through the DOS path as the game gives it.
  int load(const std::string& bytes) {
    std::filesystem::create_directories(dir + "/fonts");
    test::write_file(dir + "/fonts/test.fnt", bytes);
    return loadfont(&font, "fonts\\test.fnt");
  }

  static std::set<std::pair<int, int>> inked() {
    std::set<std::pair<int, int>> p;
    for (int i = 0; i < SURFACE_BYTES; ++i)
      if (canvas[i] != 0) p.insert({i % 320, i / 320});
    return p;
  }

  FONT font{};
  std::string dir, previous;
  uint16_t seg = 0;
};

TEST_F(FontTest, LoadsGlyphsWithPointersFromTheRunningSum) {
  // Glyph 'A' 2 x 3, glyph 'B' width 0, glyph 'C' 1 x 1.
  std::string data = std::string("\1\0\0\0\0\5", 6) + "\7";
  ASSERT_EQ(load(font_file(7, 2, {{'A', 2, 3}, {'B', 0, 5}, {'C', 1, 1}}, data)), 1);
  EXPECT_EQ(std::string(font.tunniste, 3), "FNT");
  EXPECT_EQ(font.datasize, 7);
  EXPECT_EQ(font.vali, 2);
  EXPECT_EQ(font.loaded, 7u);
  ASSERT_NE(font.datapointer, nullptr);
  EXPECT_EQ(font.kirjain['A'].pointer, 0);
  EXPECT_EQ(font.kirjain['B'].pointer, 6);
  EXPECT_EQ(font.kirjain['C'].pointer, 6);
  EXPECT_EQ(font.kirjain['D'].pointer, 7);
  EXPECT_EQ(font.kirjain[0].pointer, 0);
  EXPECT_EQ(font.kirjain[255].pointer, 7);

  // Column by column, each column top to bottom; any non-zero byte is ink.
  viewchar(&font, 'A', 10, 20, 4, seg);
  EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{10, 20}, {11, 22}}));
  EXPECT_EQ(canvas[22 * 320 + 11], 4);
}

TEST_F(FontTest, PointersWrapAtSixteenBits) {
  std::vector<Glyph> big;
  for (int c = 0; c < 256; ++c) big.push_back({c, 255, 255});
  ASSERT_EQ(load(font_file(4, 1, big, "\1\1\1\1")), 1);
  EXPECT_EQ(font.kirjain[1].pointer, 65025);
  EXPECT_EQ(font.kirjain[2].pointer, uint16_t(2 * 65025));
  EXPECT_EQ(font.kirjain[255].pointer, uint16_t(255 * 65025));
  // Glyph 0 covers far more than the four bytes held; only those are drawn.
  viewchar(&font, 0, 0, 0, 1, seg);
  EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(FontTest, MissingFileLeavesTheRecordUntouched) {
  font.vali = 7;
  font.kirjain['a'].leveys = 3;
  EXPECT_EQ(loadfont(&font, "fonts\\none.fnt"), 0);
  EXPECT_EQ(font.vali, 7);
  EXPECT_EQ(font.kirjain['a'].leveys, 3);
  EXPECT_EQ(font.datapointer, nullptr);
}

TEST_F(FontTest, RefusesFilesThatAreNotFontsOrWhoseDataIsMissing) {
  std::string one_glyph = font_file(4, 1, {{'a', 2, 2}}, "\1\1\1\1");
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"foreign", font_file(4, 1, {{'a', 2, 2}}, "\1\1\1\1", "BMP"), -1},
      {"lower case tag", font_file(4, 1, {{'a', 2, 2}}, "\1\1\1\1", "fnt"), -1},
      {"empty", "", -1},
      {"short header", one_glyph.substr(0, 1061), -1},
      {"negative datasize", font_file(-1, 1, {{'a', 2, 2}}, "\1\1\1\1"), -2},
      {"datasize past the file", font_file(5, 1, {{'a', 2, 2}}, "\1\1\1\1"), -2},
      {"datasize over 16 bits", font_file(65536 + 4, 1, {{'a', 2, 2}}, "\1\1\1\1"), -2},
  };
  for (const Case& c : cases) {
    int fds = open_descriptors();
    EXPECT_EQ(load(c.bytes), c.result) << c.what;
    EXPECT_EQ(open_descriptors(), fds) << c.what << ": the file stays open";
    EXPECT_EQ(font.datapointer, nullptr) << c.what;
    EXPECT_EQ(font.loaded, 0u) << c.what;
    // Whatever the header says, drawing with the record reads nothing.
    viewchar(&font, 'a', 0, 0, 1, seg);
    putstr(&font, 0, 0, "aaa", 1, seg);
    EXPECT_TRUE(inked().empty()) << c.what;
  }
}

TEST_F(FontTest, AGlyphTableAskingForMoreThanTheDataIsDrawnAsFarAsItGoes) {
  // 'A' is 4 x 4 = 16 bytes but only 10 are there: two full columns and two rows of the third.
  ASSERT_EQ(load(font_file(10, 1, {{'A', 4, 4}, {'B', 2, 2}}, std::string(10, '\1'))), 1);
  EXPECT_EQ(font.loaded, 10u);
  viewchar(&font, 'A', 0, 0, 1, seg);
  EXPECT_EQ(inked().size(), 10u);
  EXPECT_EQ(canvas[1 * 320 + 2], 1);
  EXPECT_EQ(canvas[2 * 320 + 2], 0);
  std::memset(canvas, 0, sizeof canvas);
  viewchar(&font, 'B', 0, 0, 1, seg);  // lies wholly past the data
  EXPECT_TRUE(inked().empty());
}

TEST_F(FontTest, LoadingTwiceReplacesTheDataAndFreefontReleasesIt) {
  ASSERT_EQ(load(font_file(4, 1, {{'a', 2, 2}}, "\1\1\1\1")), 1);
  ASSERT_EQ(load(font_file(2, 3, {{'b', 1, 2}}, "\1\1")), 1);  // the leak check sees the first data go
  EXPECT_EQ(font.vali, 3);
  EXPECT_EQ(font.loaded, 2u);
  EXPECT_EQ(font.kirjain['a'].leveys, 0);
  ASSERT_EQ(load(font_file(4, 1, {{'a', 2, 2}}, "\1\1\1\1", "XYZ")), -1);  // and a failed load too
  ASSERT_EQ(load(font_file(2, 3, {{'b', 1, 2}}, "\1\1")), 1);
  freefont(&font);
  EXPECT_EQ(font.datapointer, nullptr);
  EXPECT_EQ(font.loaded, 0u);
  freefont(&font);  // twice is harmless
}

TEST_F(FontTest, ViewcharTestsMaxStrictlyAndHasNoMinTest) {
  ASSERT_EQ(load(font_file(10, 1, {{'#', 3, 3}, {'.', 1, 1}}, std::string(9, '\1') + "\1")), 1);
  viewchar(&font, '#', 317, 197, 2, seg);
  EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{317, 197}, {318, 197}, {317, 198}, {318, 198}}));

  // Column -1 is drawn: its offset is column 319 of the row above, as it always was.
  std::memset(canvas, 0, sizeof canvas);
  viewchar(&font, '.', -1, 5, 2, seg);
  EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{319, 4}}));
}

TEST_F(FontTest, PutstrAdvancesByWidthAndValiAndStrwidthMeasuresIt) {
  // '|' is 1 x 2 ink; ' ' is 0 wide; 'w' 5 x 1.
  ASSERT_EQ(load(font_file(7, 1, {{'|', 1, 2}, {' ', 0, 4}, {'w', 5, 1}}, std::string(7, '\1'))), 1);
  putstr(&font, 10, 0, "|  |w|", 3, seg);
  std::set<std::pair<int, int>> want = {{10, 0}, {10, 1}, {14, 0}, {14, 1}, {16, 0}, {17, 0},
                                        {18, 0}, {19, 0}, {20, 0}, {22, 0}, {22, 1}};
  EXPECT_EQ(inked(), want);

  struct Case {
    const char* text;
    int width;
  } cases[] = {{"", -1}, {"w", 5}, {"ww", 11}, {" ", 0}, {"|  |w|", 13}, {"\x80", 0}};
  for (const Case& c : cases) EXPECT_EQ(strwidth(&font, c.text), c.width) << '"' << c.text << '"';
}

TEST_F(FontTest, TextOnTheRightEdgeLosesColumn319) {
  ASSERT_EQ(load(font_file(20, 1, {{'w', 5, 4}}, std::string(20, '\1'))), 1);
  putstr(&font, 310, 10, "ww", 3, seg);
  for (int x = 310; x < 319; ++x) EXPECT_EQ(canvas[10 * 320 + x], x == 315 ? 0 : 3) << x;
  EXPECT_EQ(canvas[10 * 320 + 319], 0);
  EXPECT_EQ(canvas[11 * 320 + 0], 0);  // nothing wrapped onto the next row
}

// viewchar as it is defined, one pixel at a time through putpixel.
void viewchar_by_pixel(const FONT* f, unsigned char c, int x, int y, unsigned char color, unsigned where) {
  const Character& g = f->kirjain[c];
  if (f->datapointer == nullptr) return;
  int left = int16_t(x), top = int16_t(y);
  for (int cx = 0; cx < g.leveys; ++cx)
    for (int cy = 0; cy < g.korkeus; ++cy) {
      uint32_t at = uint32_t(g.pointer) + uint32_t(cx * g.korkeus + cy);
      if (at >= f->loaded) continue;
      if (f->datapointer[at] != 0 && left + cx < MaxX && top + cy < MaxY)
        putpixel(left + cx, top + cy, color, where);
    }
}

TEST_F(FontTest, ViewcharAndPutstrDrawWhatThePixelByPixelDefinitionGives) {
  // Glyphs wide and narrow, tall and flat, empty, one too big to keep its ink, and the
  // last one cut short by the data.
  std::vector<Glyph> glyphs = {{'a', 5, 8}, {'b', 1, 1}, {'c', 12, 3}, {'d', 0, 6},
                               {'e', 3, 0}, {'g', 9, 8}, {'f', 7, 9}};
  int bytes = 0;
  for (const Glyph& g : glyphs) bytes += g.leveys * g.korkeus;
  std::string data;
  for (int i = 0; i < bytes - 20; ++i) data += char((i * 7 + i / 5) % 3 == 0 ? 0 : 1 + i % 200);
  ASSERT_EQ(load(font_file(int32_t(data.size()), 1, glyphs, data)), 1);
  static Surface want;
  uint16_t want_seg = segment_of(want);
  struct Window {
    int16_t max_x, max_y;
  } windows[] = {{319, 199}, {100, 60}, {0, 0}, {-5, 300}, {400, 20}};
  const int xs[] = {0, 3, 95, 98, 314, 318, 319, -1, -7, 32760, -32768};
  const int ys[] = {0, 55, 58, 195, 199, 204, -3, -300, 32767};
  for (const Window& w : windows) {
    MaxX = w.max_x, MaxY = w.max_y;
    for (const Glyph& g : glyphs)
      for (int x : xs)
        for (int y : ys) {
          std::memset(canvas, 0, sizeof canvas);
          std::memset(want, 0, sizeof want);
          viewchar(&font, uint8_t(g.code), x, y, 9, seg);
          viewchar_by_pixel(&font, uint8_t(g.code), x, y, 9, want_seg);
          ASSERT_EQ(std::memcmp(canvas, want, sizeof want), 0)
              << char(g.code) << " at (" << x << ", " << y << ") in " << w.max_x << " x " << w.max_y;
        }
    // A string is its glyphs one after another, advancing by width and vali in 16 bits.
    for (int x : xs)
      for (int y : ys) {
        std::memset(canvas, 0, sizeof canvas);
        std::memset(want, 0, sizeof want);
        const char* text = "fabcdgefcba";
        putstr(&font, x, y, text, 4, seg);
        int16_t at = int16_t(x);
        for (const char* c = text; *c != 0; ++c) {
          viewchar_by_pixel(&font, uint8_t(*c), at, y, 4, want_seg);
          at = int16_t(at + font.kirjain[uint8_t(*c)].leveys + font.vali);
        }
        ASSERT_EQ(std::memcmp(canvas, want, sizeof want), 0)
            << "\"" << text << "\" at (" << x << ", " << y << ") in " << w.max_x << " x " << w.max_y;
      }
  }
  MaxX = 319, MaxY = 199;

  // A glyph drawn again after its bytes or its size changed in place is drawn as it is now.
  viewchar(&font, 'a', 10, 10, 9, seg);
  for (int round = 0; round < 2; ++round) {
    if (round == 0) {
      font.datapointer[font.kirjain['a'].pointer + 3] = 7;  // was no ink
      font.datapointer[font.kirjain['a'].pointer + 4] = 0;  // was ink
    } else {
      font.kirjain['a'].korkeus = 7;
    }
    std::memset(canvas, 0, sizeof canvas);
    std::memset(want, 0, sizeof want);
    viewchar(&font, 'a', 10, 10, 9, seg);
    viewchar_by_pixel(&font, 'a', 10, 10, 9, want_seg);
    ASSERT_EQ(std::memcmp(canvas, want, sizeof want), 0) << "round " << round;
  }
}

TEST(FontBlankTest, AnUnloadedRecordDrawsNothingAndMeasuresVali) {
  test::fresh_machine();
  static FONT blank{};
  blank.vali = 1;
  uint8_t* screen = machine::screen_memory();
  std::memset(screen, 0, SURFACE_BYTES);
  putstr(&blank, 0, 0, "abc", 5, SCREEN);
  for (int i = 0; i < SURFACE_BYTES; ++i) ASSERT_EQ(screen[i], 0);
  EXPECT_EQ(strwidth(&blank, "abc"), 2);
}

}  // namespace
