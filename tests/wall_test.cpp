// Walls: creation, the exact pixels of their drawing, tline, and the background copy.
#include "battle/wall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "state.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

constexpr uint8_t kGround = 1;

class WallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    reset_state();
    virseg = segment_of(virtscr);
    taustaseg = segment_of(tausta);
    std::memset(tausta, kGround, sizeof tausta);
  }
  static uint8_t at(int x, int y) { return tausta[y * 320 + x]; }

  // Compares the background around (x0, y0) with rows of expected colours; '.' is ground,
  // 'T' the top-left colour 70, 'B' the bottom-right colour 34, 'I' the inside colour 56.
  static void expect_rows(int x0, int y0, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        char ch = rows[r][c];
        int want = ch == 'T' ? 70 : ch == 'B' ? 34 : ch == 'I' ? 56 : kGround;
        EXPECT_EQ(at(x0 + int(c), y0 + int(r)), want) << "(" << x0 + int(c) << ", " << y0 + int(r) << ")";
      }
    }
  }
};

TEST_F(WallTest, CreateStoresTheRectangleAsGiven) {
  Wall w{};
  w.create(30, 40, 20, 10);  // nothing is reordered
  EXPECT_EQ(w.kaytossa, 1);
  EXPECT_EQ(w.x, 30);
  EXPECT_EQ(w.y, 40);
  EXPECT_EQ(w.x2, 20);
  EXPECT_EQ(w.y2, 10);
}

TEST_F(WallTest, WallsCompareByTheirFieldsNotTheirPadding) {
  Wall a, b;
  std::memset(&a, 0x00, sizeof a);
  std::memset(&b, 0xA5, sizeof b);
  a.create(10, 30, 40, 60);
  b.create(10, 30, 40, 60);
  EXPECT_TRUE(a == b);
  b.kaytossa = 0;
  EXPECT_FALSE(a == b);
  b.kaytossa = 1;
  b.y2 = 61;
  EXPECT_FALSE(a == b);
}

TEST_F(WallTest, ARaisedWallLitFromTheTopLeft) {
  Wall w;
  w.create(10, 30, 13, 33);
  w.draw();
  expect_rows(9, 29,
              {
                  "......",
                  ".TTTB.",
                  ".TIIB.",
                  ".TIIB.",
                  ".BBBB.",
                  "......",
              });
}

TEST_F(WallTest, AWallOnePixelWide) {
  Wall w;
  w.create(20, 40, 20, 43);
  w.draw();
  expect_rows(18, 39,
              {
                  "....",
                  ".TB.",  // the shortened top line runs from x back to x - 1
                  "..B.",
                  "..B.",
                  "..B.",
                  "....",
              });
}

TEST_F(WallTest, AWallOnePixelHigh) {
  Wall w;
  w.create(20, 40, 23, 40);
  w.draw();
  expect_rows(19, 38,
              {
                  "......",
                  "....B.",  // the shortened right line runs from y back to y - 1
                  ".BBBB.",
                  "......",
              });
}

TEST_F(WallTest, TheBorderWallsFrameTheField) {
  wall[0].create(0, 25, 319, 27);
  wall[1].create(0, 197, 319, 199);
  wall[2].create(0, 27, 2, 197);
  wall[3].create(317, 27, 319, 197);
  for (int w = 0; w < 4; ++w) wall[w].draw();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool frame = y >= 25 && (y <= 27 || y >= 197 || x <= 2 || x >= 317);
      if (frame)
        EXPECT_NE(at(x, y), kGround) << "(" << x << ", " << y << ")";
      else
        EXPECT_EQ(at(x, y), kGround) << "(" << x << ", " << y << ")";
    }
  }
  // The field side of each border is its shaded or lit edge.
  EXPECT_EQ(at(100, 27), 34);
  EXPECT_EQ(at(100, 197), 70);
  EXPECT_EQ(at(2, 100), 34);
  EXPECT_EQ(at(317, 100), 70);
  for (int i = 64000; i < SURFACE_BYTES; ++i) ASSERT_EQ(tausta[i], kGround) << i;
}

TEST_F(WallTest, TlineDrawsAsLine) {
  struct Case {
    int16_t l, t, r, b;
  };
  const Case cases[] = {{10, 10, 40, 23}, {40, 23, 10, 10}, {5, 50, 9, 90}, {7, 7, 7, 7}, {30, 60, 20, 60}};
  for (const Case& c : cases) {
    std::memset(tausta, 0, sizeof tausta);
    std::memset(virtscr, 0, sizeof virtscr);
    tline(c.l, c.t, c.r, c.b, 0x1FF, taustaseg);  // the low byte of the colour
    line(c.l, c.t, c.r, c.b, 0xFF, virseg);
    EXPECT_EQ(std::memcmp(tausta, virtscr, sizeof tausta), 0)
        << c.l << "," << c.t << "-" << c.r << "," << c.b;
  }
}

TEST_F(WallTest, MovetaustaCopiesTheShownBytes) {
  for (int i = 0; i < SURFACE_BYTES; ++i) tausta[i] = uint8_t(i * 7 + i / 320);
  std::memset(virtscr, 0xAA, sizeof virtscr);
  movetausta();
  EXPECT_EQ(std::memcmp(virtscr, tausta, 64000), 0);
  for (int i = 64000; i < SURFACE_BYTES; ++i) ASSERT_EQ(virtscr[i], 0xAA) << i;
}

}  // namespace
