// Surfaces and the drawing primitives, on a headless machine.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "headless.h"
#include "machine.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// A surface is addressed by 16-bit offsets, y * 320 + x. The 200 shown rows take 64000 bytes, and
// the bytes behind them stay in memory without being shown, so stray writes there have to be
// looked for separately.
Surface canvas;

// Each test starts on a fresh machine with a zeroed canvas, so whatever is not 0 afterwards was
// drawn by the call under test. Tests that loop over cases must clear the canvas themselves
// between cases.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    seg = segment_of(canvas);
    std::memset(canvas, 0, sizeof canvas);
  }

  // Every shown pixel of the canvas that is not 0.
  static Pixels inked() {
    // Drawing in colour 0 leaves no trace in this set, so a test that compares it needs another
    // colour. Writes at offset 64000 and above do not appear here either.
    Pixels p;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (canvas[y * 320 + x] != 0) p.insert({x, y});
    return p;
  }
  // Catches drawing that runs off the bottom: a pixel at (0, 200) would land at offset 64000,
  // where inked() does not look.
  static bool hidden_part_clear() {
    for (int i = 64000; i < SURFACE_BYTES; ++i)
      if (canvas[i] != 0) return false;
    return true;
  }

  uint16_t seg = 0;
};

// The call's parentheses keep the commas of the braced list from splitting the arguments of
// EXPECT_EQ. As the result is a set, the order of the points is free.
Pixels points(std::initializer_list<std::pair<int, int>> list) { return Pixels(list); }

TEST_F(GraphicsTest, SurfaceHandles) {
  static Surface other;
  uint16_t a = segment_of(canvas), b = segment_of(other);
  EXPECT_EQ(a, seg);  // stable
  EXPECT_NE(a, 0);
  EXPECT_NE(a, SCREEN);
  EXPECT_NE(b, 0);
  EXPECT_NE(b, SCREEN);
  EXPECT_NE(a, b);
  // surface_memory must undo segment_of exactly, because the drawing calls are given only the
  // handle.
  EXPECT_EQ(surface_memory(a), canvas);
  EXPECT_EQ(surface_memory(b), other);
  EXPECT_EQ(surface_memory(SCREEN), machine::screen_memory());

  // An unknown handle is a writable scratch surface of full size, apart from the others.
  uint8_t* scratch = surface_memory(0x1234);
  ASSERT_NE(scratch, nullptr);
  EXPECT_NE(scratch, canvas);
  EXPECT_NE(scratch, other);
  EXPECT_NE(scratch, machine::screen_memory());
  putpixel(-1, 0, 9, 0x1234);
  // The offset of (-1, 0) wraps to 65535, the last byte of a full surface. Reading it through the
  // earlier pointer also shows that the same handle keeps leading to the same scratch memory.
  EXPECT_EQ(scratch[65535], 9);
}

// The long axis advances one pixel at a time and the short one moves by i * minor / major, cut
// towards zero. From (0, 0) to (9, 3), x = 2 gives 6 / 9 = 0 and x = 3 gives 9 / 9 = 1.
TEST_F(GraphicsTest, LineSteppingTruncatesTheMinorAxis) {
  const Pixels shallow =
      points({{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 2}, {9, 3}});
  const Pixels steep =
      points({{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}, {3, 9}});
  // The cut applies to the distance from the start, not to the final coordinate: at x = 1 the drop
  // is 3 / 9 = 0, so y stays 3 instead of becoming 2.
  const Pixels falling =
      points({{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 2}, {6, 1}, {7, 1}, {8, 1}, {9, 0}});
  // Lines given from either end expect the same pixels, so the stepping must begin at a fixed end.
  // For (3, 4) to (5, 0), starting at the bottom would put x = 3 on row 3, where the table wants
  // 4.
  struct Case {
    int left, top, right, bottom;
    Pixels expected;
  } cases[] = {
      {5, 5, 5, 5, points({{5, 5}})},
      {0, 0, 9, 3, shallow},
      {9, 3, 0, 0, shallow},
      {0, 0, 3, 9, steep},
      {3, 9, 0, 0, steep},
      {0, 3, 9, 0, falling},
      {9, 0, 0, 3, falling},
      {2, 2, 5, 5, points({{2, 2}, {3, 3}, {4, 4}, {5, 5}})},
      {4, 7, 1, 7, points({{1, 7}, {2, 7}, {3, 7}, {4, 7}})},
      {5, 0, 3, 4, points({{5, 0}, {5, 1}, {4, 2}, {4, 3}, {3, 4}})},
      {3, 4, 5, 0, points({{5, 0}, {5, 1}, {4, 2}, {4, 3}, {3, 4}})},
  };
  for (const Case& c : cases) {
    std::memset(canvas, 0, sizeof canvas);
    line(c.left, c.top, c.right, c.bottom, 0x107, seg);  // only the low byte is the colour
    EXPECT_EQ(inked(), c.expected) << c.left << "," << c.top << " - " << c.right << "," << c.bottom;
    for (auto [x, y] : c.expected) EXPECT_EQ(canvas[y * 320 + x], 7);
  }
}

// Columns run from x1 up to but not including x2, and rows likewise, so equal corners fill
// nothing. Reversed corners are not swapped and fill nothing either. With y2 = 200 the last filled
// row is 199, and offset 64000 stays clear.
TEST_F(GraphicsTest, FillrectLeavesItsRightColumnAndBottomRowOpen) {
  struct Case {
    int x1, y1, x2, y2;
    Pixels expected;
  } cases[] = {
      {10, 10, 10, 20, {}},
      {10, 10, 20, 10, {}},
      {12, 12, 10, 10, {}},
      {10, 10, 12, 12, points({{10, 10}, {11, 10}, {10, 11}, {11, 11}})},
      {0, 199, 3, 200, points({{0, 199}, {1, 199}, {2, 199}})},
  };
  for (const Case& c : cases) {
    std::memset(canvas, 0, sizeof canvas);
    fillrect(c.x1, c.y1, c.x2, c.y2, 4, seg);
    EXPECT_EQ(inked(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_TRUE(hidden_part_clear());
  }
}

TEST_F(GraphicsTest, RectIncludesBothCorners) {
  // With equal columns the outline collapses to a single line of 6 - 2 + 1 = 5 pixels.
  rect(5, 2, 5, 6, 3, seg);
  EXPECT_EQ(inked(), points({{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}));

  std::memset(canvas, 0, sizeof canvas);
  // Unlike fillrect, rect accepts its corners in reverse: (4, 3) and (1, 1) give columns 1-4 and
  // rows 1-3, with (2, 2) and (3, 2) left empty.
  rect(4, 3, 1, 1, 3, seg);
  EXPECT_EQ(inked(),
            points({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
}

TEST_F(GraphicsTest, PutpixelWrapsItsOffsetInsideTheSurface) {
  // The offset is (y * 320 + x) modulo 65536: (0, -1) gives 65536 - 320 = 65216, and x = 100000
  // gives 34464. The INT_MAX row is worked out in unsigned arithmetic because the signed product
  // would overflow. INT_MIN is a multiple of 65536, which leaves 3 * 320 = 960.
  struct Case {
    int x, y;
    int offset;
  } cases[] = {
      {0, 0, 0},
      {319, 199, 63999},
      {0, 204, 65280},
      {0, 205, 64},  // (205 * 320) mod 65536
      {-1, 0, 65535},
      {0, -1, 65216},
      {100000, 0, 34464},
      {0, 1 << 20, 0},
      {INT_MAX, INT_MAX, uint16_t(unsigned(INT_MAX) * 321u)},
      {INT_MIN, 3, 960},
  };
  for (const Case& c : cases) {
    std::memset(canvas, 0, sizeof canvas);
    putpixel(c.x, c.y, 0xEE, seg);
    // Counting over the whole surface, hidden bytes included, proves that one call changes a
    // single byte; inked() would miss offsets such as 65280.
    int set = 0;
    for (int i = 0; i < SURFACE_BYTES; ++i) set += canvas[i] != 0;
    EXPECT_EQ(set, 1) << c.x << "," << c.y;
    EXPECT_EQ(canvas[c.offset], 0xEE) << c.x << "," << c.y;
  }
}

TEST_F(GraphicsTest, DrawCopiesTheShownPartOnly) {
  std::memset(canvas, 0x11, sizeof canvas);
  uint8_t* screen = machine::screen_memory();
  // Screen and canvas get different fills, so a hidden byte copied by mistake would read 0x11
  // instead of 0x55.
  std::memset(screen, 0x55, SURFACE_BYTES);
  draw(seg);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(screen[i], 0x11) << i;
  for (int i = 64000; i < SURFACE_BYTES; ++i) ASSERT_EQ(screen[i], 0x55) << i;
  EXPECT_EQ(std::memcmp(headless::shown_screen(), canvas, 64000), 0);

  // cls stops at the same limit: the hidden bytes must still hold the 0x11 from the start of the
  // test.
  cls(0x22, seg);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(canvas[i], 0x22) << i;
  for (int i = 64000; i < SURFACE_BYTES; ++i) ASSERT_EQ(canvas[i], 0x11) << i;
}

TEST_F(GraphicsTest, DrawspriteHangsOneRowBelowYAndSkipsTheTransparentColour) {
  // Three rows of two, stored bottom row first.
  const uint8_t sprite[] = {1, 2, 3, 0, 5, 6};
  std::memset(canvas, 9, 64000);
  // The height comes before the width. Stored row r lands on screen row y + height - r, so with
  // height 3 row 0 goes to row 3 and row 2 to row 1.
  drawsprite(10, 0, 3, 2, sprite, 0, seg);
  EXPECT_EQ(canvas[0 * 320 + 10], 9);  // row 0 untouched
  EXPECT_EQ(canvas[0 * 320 + 11], 9);
  EXPECT_EQ(canvas[1 * 320 + 10], 5);  // the last stored row on row y + 1
  EXPECT_EQ(canvas[1 * 320 + 11], 6);
  EXPECT_EQ(canvas[2 * 320 + 10], 3);
  EXPECT_EQ(canvas[2 * 320 + 11], 9);  // transparent
  EXPECT_EQ(canvas[3 * 320 + 10], 1);  // the first stored row on row y + height
  EXPECT_EQ(canvas[3 * 320 + 11], 2);
  EXPECT_EQ(canvas[4 * 320 + 10], 9);

  // A colour outside 0-255 makes nothing transparent; 256 is not 0.
  drawsprite(20, 0, 3, 2, sprite, 256, seg);
  EXPECT_EQ(canvas[2 * 320 + 21], 0);
  // 0x10003 compares as the 16-bit 3.
  drawsprite(30, 0, 3, 2, sprite, 0x10003, seg);
  // The stored 3 is now the skipped byte, so the background 9 shows through, while the stored 0 is
  // drawn.
  EXPECT_EQ(canvas[2 * 320 + 30], 9);
  EXPECT_EQ(canvas[2 * 320 + 31], 0);
}

TEST_F(GraphicsTest, DrawspriteClipsToTheWindowAndNeverDrawsRow199) {
  uint8_t sprite[9];
  std::memset(sprite, 8, sizeof sprite);
  // A sprite at y covers rows y + 1 to y + 3. At y = 196 row 199 is dropped, at y = -3 only row 0
  // remains, and at y = 198 nothing is left.
  struct Case {
    int x, y;
    Pixels expected;
  } cases[] = {
      {100, 196, points({{100, 197}, {101, 197}, {102, 197}, {100, 198}, {101, 198}, {102, 198}})},
      {318, 10, points({{318, 11}, {319, 11}, {318, 12}, {319, 12}, {318, 13}, {319, 13}})},
      {-2, 10, points({{0, 11}, {0, 12}, {0, 13}})},
      {50, -3, points({{50, 0}, {51, 0}, {52, 0}})},
      {50, 198, {}},
  };
  for (const Case& c : cases) {
    std::memset(canvas, 0, sizeof canvas);
    drawsprite(c.x, c.y, 3, 3, sprite, 0, seg);
    EXPECT_EQ(inked(), c.expected) << c.x << "," << c.y;
    EXPECT_TRUE(hidden_part_clear());
  }
}

TEST_F(GraphicsTest, GetclipStoresRowByRowAndPutclipRestoresIt) {
  // Adding 7 per byte makes neighbours differ. The row number is added because 7 * i alone repeats
  // every four rows: 7 * 1280 is a multiple of 256.
  for (int i = 0; i < 64000; ++i) canvas[i] = uint8_t(i * 7 + i / 320);
  std::vector<uint8_t> before(canvas, canvas + SURFACE_BYTES);

  // Both corners count: (12 - 3 + 1) * (9 - 4 + 1) = 10 * 6 = 60.
  EXPECT_EQ(clipsize(3, 4, 12, 9), 60u);
  std::vector<uint8_t> clip(clipsize(3, 4, 12, 9));
  getclip(3, 4, 12, 9, clip.data(), seg);
  EXPECT_EQ(clip[0], canvas[4 * 320 + 3]);
  EXPECT_EQ(clip[9], canvas[4 * 320 + 12]);
  EXPECT_EQ(clip[10], canvas[5 * 320 + 3]);
  EXPECT_EQ(clip[59], canvas[9 * 320 + 12]);

  // Wiping the area first means that the pixels compared below can only have come from the clip.
  fillrect(0, 0, 40, 40, 0, seg);
  // putclip takes a corner and then the width and height less one, where getclip takes two
  // corners. The clip of 10 by 6 pixels is therefore passed as 9 and 5.
  putclip(3, 4, 12 - 3, 9 - 4, clip.data(), seg);
  for (int y = 4; y <= 9; ++y)
    for (int x = 3; x <= 12; ++x) ASSERT_EQ(canvas[y * 320 + x], before[y * 320 + x]) << x << "," << y;

  // Round trip at the same corner leaves the surface as it was.
  std::memcpy(canvas, before.data(), SURFACE_BYTES);
  std::vector<uint8_t> whole(clipsize(0, 0, 319, 199));
  getclip(0, 0, 319, 199, whole.data(), seg);
  putclip(0, 0, 319, 199, whole.data(), seg);
  EXPECT_EQ(std::memcmp(canvas, before.data(), SURFACE_BYTES), 0);
}

TEST_F(GraphicsTest, ClipsizeIsASixteenBitProduct) {
  EXPECT_EQ(clipsize(0, 0, 319, 199), 64000u);
  // 300 * 300 = 90000 comes back as 24464, so the result is the true pixel count only for areas
  // below 65536.
  EXPECT_EQ(clipsize(0, 0, 299, 299), 90000u % 65536u);
  EXPECT_EQ(clipsize(5, 5, 5, 5), 1u);
}

TEST_F(GraphicsTest, PutclipDrawsOnlyInsideTheWindowEachPixelWithItsOwnByte) {
  uint8_t block[16];
  for (int i = 0; i < 16; ++i) block[i] = uint8_t(i + 1);
  // The block is 4 by 4, and a pixel's index is row * 4 + column even when part of the row is cut
  // off. At (-2, -3) the pixel (0, 0) is row 3, column 2, index 14. Row 199 is drawn here, unlike
  // with drawsprite.
  struct Case {
    int x1, y1;
    std::vector<std::pair<std::pair<int, int>, int>> expected;  // pixel, block index
  } cases[] = {
      {318,
       197,
       {{{318, 197}, 0},
        {{319, 197}, 1},
        {{318, 198}, 4},
        {{319, 198}, 5},
        {{318, 199}, 8},
        {{319, 199}, 9}}},
      {-2, -3, {{{0, 0}, 14}, {{1, 0}, 15}}},
  };
  for (const Case& c : cases) {
    std::memset(canvas, 0, sizeof canvas);
    putclip(c.x1, c.y1, 3, 3, block, seg);
    Pixels want;
    for (auto& [p, index] : c.expected) {
      want.insert(p);
      EXPECT_EQ(canvas[p.second * 320 + p.first], block[index]);
    }
    EXPECT_EQ(inked(), want) << c.x1 << "," << c.y1;
    EXPECT_TRUE(hidden_part_clear());
  }
}

TEST_F(GraphicsTest, DrawingLeavesThePointerLevelAsItFoundIt) {
  static FONT empty{};
  uint8_t clip[16] = {};
  // The lambdas capture nothing, which lets them convert to the plain function pointer held here.
  struct Op {
    const char* name;
    void (*run)(uint16_t seg, uint8_t* clip);
  } ops[] = {
      {"line", [](uint16_t s, uint8_t*) { line(0, 0, 10, 10, 1, s); }},
      {"rect", [](uint16_t s, uint8_t*) { rect(0, 0, 10, 10, 1, s); }},
      {"fillrect", [](uint16_t s, uint8_t*) { fillrect(0, 0, 10, 10, 1, s); }},
      {"getclip", [](uint16_t s, uint8_t* c) { getclip(0, 0, 3, 3, c, s); }},
      {"putclip", [](uint16_t s, uint8_t* c) { putclip(0, 0, 3, 3, c, s); }},
      {"putstr", [](uint16_t s, uint8_t*) { putstr(&empty, 0, 0, "", 1, s); }},
  };
  for (const Op& op : ops) {
    for (int shows : {0, 1}) {  // hidden after a reset, then visible
      machine::mouse_reset();
      for (int i = 0; i < shows; ++i) mouseon();
      int level = machine::mouse_level();
      op.run(SCREEN, clip);
      EXPECT_EQ(machine::mouse_level(), level) << op.name;
    }
  }
}

// A mode switch drops the level to -1 even if the pointer was visible, so a caller that wants it
// must call mouseon() again. The second mouseon() raises the level so that the reset by text() can
// be seen.
TEST_F(GraphicsTest, ModeSwitchesLeaveThePointerReset) {
  machine::mouse_reset();
  mouseon();
  ASSERT_EQ(machine::mouse_level(), 0);
  grafx();
  EXPECT_EQ(machine::mouse_level(), -1);
  mouseon();
  text();
  EXPECT_EQ(machine::mouse_level(), -1);
}

TEST_F(GraphicsTest, WaitretraceWaitsForOneRetrace) {
  uint64_t before = headless::retraces();
  waitretrace();
  waitretrace();
  // The exact count rules out both a call that returns at once and one that lets an extra retrace
  // pass.
  EXPECT_EQ(headless::retraces(), before + 2);
}

}  // namespace
