// Palettes, fades, palette and picture files, and viewraw.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "machine.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

using Hardware = std::array<uint8_t, 768>;

// A palette buffer holds 256 colours of three 8-bit components, 768 bytes, while the hardware
// keeps six bits of each. Expected hardware values are therefore the buffer's values divided by 4.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_machine(); }

  // Every component set to `value` (8-bit, as a palette buffer holds them).
  static std::vector<uint8_t> flat(uint8_t value) { return std::vector<uint8_t>(768, value); }
};

TEST_F(PaletteTest, SetpaletteKeepsTheTopSixBits) {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 768; ++i) p[i] = uint8_t(i);
  // These three values sit at the edges of the division: 255 gives 63, 3 is cut to 0, and 4 is the
  // first to give 1.
  p[0] = 255;
  p[1] = 3;
  p[2] = 4;
  setpalette(p.data());
  Hardware hw = headless::hardware_palette();
  EXPECT_EQ(hw[0], 63);
  EXPECT_EQ(hw[1], 0);
  EXPECT_EQ(hw[2], 1);
  for (int i = 3; i < 768; ++i) ASSERT_EQ(hw[i], uint8_t(i) / 4) << i;
}

TEST_F(PaletteTest, FadeinTakes64RetracesAndEndsOnTheTarget) {
  // The length of a fade does not depend on the distance: even white to white takes all 64 steps,
  // so callers can rely on its duration.
  struct Case {
    const char* what;
    std::vector<uint8_t> from, to;
  } cases[] = {
      {"black to white", flat(0), flat(255)},
      {"white to black", flat(255), flat(0)},
      {"white to white", flat(255), flat(255)},
      {"mixed", flat(200), flat(40)},
  };
  for (auto& c : cases) {
    // fadein gets a copy, and c.to stays as the reference that shows whether the buffer was
    // written to.
    std::vector<uint8_t> to = c.to;
    setpalette(c.from.data());
    uint64_t before = headless::retraces();
    fadein(to.data(), 0);
    EXPECT_EQ(headless::retraces() - before, 64u) << c.what;
    Hardware hw = headless::hardware_palette();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(hw[i], c.to[i] / 4) << c.what << " " << i;
    EXPECT_EQ(to, c.to) << c.what << ": the buffer is only read";
  }

  // A cross-fade over the whole range, entry by entry.
  std::vector<uint8_t> from(768), to(768);
  for (int i = 0; i < 768; ++i) {
    // The start values wrap every few entries while the targets fall steadily, so components move
    // up and down by different amounts in one fade: entry 0 goes from 0 to 255, entry 51 from 255
    // to 204. Each must still land exactly.
    from[i] = uint8_t(i * 5);
    to[i] = uint8_t(255 - i);
  }
  setpalette(from.data());
  fadein(to.data(), 0);
  Hardware hw = headless::hardware_palette();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(hw[i], to[i] / 4) << i;
}

TEST_F(PaletteTest, FadeoutTakes64RetracesEvenFromBlack) {
  // Starting from black there is nothing left to darken, yet the fade must not end early.
  for (uint8_t start : {255, 0}) {
    std::vector<uint8_t> p = flat(start);
    setpalette(p.data());
    uint64_t before = headless::retraces();
    fadeout(0);
    EXPECT_EQ(headless::retraces() - before, 64u) << int(start);
    Hardware hw = headless::hardware_palette();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(hw[i], 0) << i;
  }
}

TEST_F(PaletteTest, FadesWaitTheDelayBeforeEveryStep) {
  std::vector<uint8_t> p = flat(128);
  double start = headless::now();
  fadein(p.data(), 10);
  // The delay is in milliseconds and is waited before each of the 64 steps: 64 * 10 ms = 0.64 s.
  EXPECT_GE(headless::now() - start, 0.64);
  start = headless::now();
  fadeout(10);
  EXPECT_GE(headless::now() - start, 0.64);
  // Without delay a fade is 64 retraces, under a second at 70 Hz.
  start = headless::now();
  fadein(p.data(), 0);
  // 64 / 70 is about 0.914 s, so the limit leaves little room for any extra retrace.
  EXPECT_LT(headless::now() - start, 0.95);
}

// The loaders are given relative paths, so each test works inside its own temporary directory. The
// working directory belongs to the whole process and must be put back in TearDown.
class FileTest : public PaletteTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the fresh machine has to be asked for explicitly.
    PaletteTest::SetUp();
    dir = test::temp_dir();
    previous = test::enter_dir(dir);
    std::filesystem::create_directories(dir + "/gfx");
  }
  void TearDown() override { test::enter_dir(previous); }

  std::string dir, previous;
};

TEST_F(FileTest, LoadpaletteReads768BytesOrLeavesTheBuffer) {
  // File and buffer are both longer than a palette, so reading more than 768 bytes would overwrite
  // the 0xCC markers. A missing file must leave every marker in place.
  std::string bytes(800, '\0');
  for (int i = 0; i < 800; ++i) bytes[i] = char(i);
  test::write_file(dir + "/test.pal", bytes);
  std::vector<uint8_t> p(800, 0xCC);
  loadpalette("test.pal", p.data());
  for (int i = 0; i < 768; ++i) ASSERT_EQ(p[i], uint8_t(i)) << i;
  for (int i = 768; i < 800; ++i) ASSERT_EQ(p[i], 0xCC) << i;

  std::vector<uint8_t> q(768, 0xCC);
  loadpalette("none.pal", q.data());
  EXPECT_EQ(q, std::vector<uint8_t>(768, 0xCC));
}

TEST_F(FileTest, LoadrawReadsFromTheOffsetAsFarAsTheFileGoes) {
  std::string bytes(1000, '\0');
  for (int i = 0; i < 1000; ++i) bytes[i] = char(i * 3);
  test::write_file(dir + "/gfx/pic.gfx", bytes);
  // The file has 1000 bytes: from offset 900 only 100 remain, and from 2000 none. A count of 65536
  // + 20 is cut to 20. Backslashes in the path must still find gfx/pic.gfx.
  struct Case {
    const char* path;
    long offset, koko;
    int first, count;  // the bytes of the file that land at kohde[0 ...]
  } cases[] = {
      {"gfx\\pic.gfx", 0, 400, 0, 400},         {"gfx\\pic.gfx", 600, 400, 600, 400},
      {"gfx\\pic.gfx", 900, 400, 900, 100},      // short: the rest keeps its contents
      {"gfx\\pic.gfx", 10, 65536 + 20, 10, 20},  // the count is a 16-bit word
      {"gfx\\pic.gfx", 2000, 10, 0, 0},         {"gfx\\none.gfx", 0, 400, 0, 0},
  };
  for (const Case& c : cases) {
    // The buffer is longer than the largest read, so the markers also show a write past the
    // requested count.
    std::vector<uint8_t> kohde(500, 0xEE);
    loadraw(c.path, kohde.data(), c.offset, c.koko);
    for (int i = 0; i < 500; ++i) {
      uint8_t want = i < c.count ? uint8_t(bytes[c.first + i]) : 0xEE;
      ASSERT_EQ(kohde[i], want) << c.path << " at " << c.offset << ", byte " << i;
    }
  }
}

TEST_F(PaletteTest, ViewrawIsOpaqueUnclippedAndOneRowBelowY) {
  static Surface canvas;
  uint16_t seg = segment_of(canvas);
  std::memset(canvas, 0xAA, sizeof canvas);
  const uint8_t picture[] = {1, 2, 0, 4};  // two rows of two, bottom row first
  // As with drawsprite, height comes before width and stored row r lands on row y + height - r,
  // but zeros are drawn and nothing is clipped.
  viewraw(5, 0, 2, 2, picture, seg);
  EXPECT_EQ(canvas[0 * 320 + 5], 0xAA);
  EXPECT_EQ(canvas[1 * 320 + 5], 0);  // opaque: 0 is drawn
  EXPECT_EQ(canvas[1 * 320 + 6], 4);
  EXPECT_EQ(canvas[2 * 320 + 5], 1);
  EXPECT_EQ(canvas[2 * 320 + 6], 2);

  // The title picture: 200 rows from y = 0 land on rows 1-200, its first row hidden.
  std::vector<uint8_t> title(64000);
  // Each row is filled with its own number, so a screen row tells which stored row landed on it:
  // row 199 on screen row 1, row 1 on row 199.
  for (int row = 0; row < 200; ++row) std::memset(&title[row * 320], row, 320);
  std::memset(canvas, 0xAA, sizeof canvas);
  viewraw(0, 0, 200, 320, title.data(), seg);
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(canvas[x], 0xAA);
    ASSERT_EQ(canvas[1 * 320 + x], 199);
    ASSERT_EQ(canvas[199 * 320 + x], 1);
    // Stored row 0 lands on row 200, at offsets 64000 to 64319, which is inside the surface but
    // below the shown part.
    ASSERT_EQ(canvas[200 * 320 + x], 0);
  }
  EXPECT_EQ(canvas[201 * 320], 0xAA);
}

}  // namespace
