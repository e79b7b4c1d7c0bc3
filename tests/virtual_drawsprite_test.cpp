// drawsprite against its definition pixel by pixel, wherever the sprite and the clip window lie.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support.h"
#include "virtual/virtual.h"

namespace {

Surface drawn, expected;

// The sprite as its definition draws it: every pixel tested and written through putpixel.
void bydefinition(int x, int y, int height, int width, const unsigned char* raw, int color, unsigned where) {
  int koko = height * width;
  for (int a = 1; a <= height; ++a)
    for (int b = 0; b < width; ++b) {
      int pixel = raw[koko - a * width + b];
      if (pixel != int16_t(color) && x + b >= MinX && x + b <= MaxX && y + a >= MinY && y + a < MaxY)
        putpixel(x + b, y + a, uint8_t(pixel), where);
    }
}

struct Window {
  int16_t minx, miny, maxx, maxy;
};

struct Case {
  int x, y, height, width, color;
};

TEST(Drawsprite, DrawsWhatItsDefinitionDrawsWhereverItLies) {
  test::fresh_machine();
  uint16_t mine = segment_of(drawn), theirs = segment_of(expected);
  std::vector<unsigned char> raw(40 * 30);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i % 7 == 0 ? 0 : i % 5 == 0 ? 9 : 1 + i % 250);
  const Window windows[] = {
      {0, 0, 319, 199},      // the window the game keeps
      {10, 20, 100, 90},     // a smaller one
      {-50, -50, 400, 330},  // one reaching past the field, so rows wrap at 65536
  };
  const Case cases[] = {
      {100, 80, 20, 20, 0},   {-7, 50, 20, 20, 0},   {310, 50, 20, 20, 0},  {50, -9, 20, 20, 0},
      {50, 185, 20, 20, 0},   {-30, -25, 30, 40, 9}, {300, 190, 30, 40, 9}, {0, 0, 16, 16, 256},
      {200, 100, 30, 40, -1}, {5, 5, 0, 10, 0},      {5, 5, 10, 0, 0},      {5, 5, -3, 10, 0},
      {216, 203, 2, 40, 0},   {217, 203, 30, 40, 0}, {330, 60, 10, 10, 0},  {60, 250, 30, 40, 0},
      {390, 320, 30, 40, 0},  {-45, 196, 30, 40, 0},
  };
  for (const Window& w : windows) {
    MinX = w.minx, MinY = w.miny, MaxX = w.maxx, MaxY = w.maxy;
    for (const Case& c : cases) {
      for (size_t i = 0; i < sizeof drawn; ++i) drawn[i] = expected[i] = uint8_t(i * 13 >> 4);
      drawsprite(c.x, c.y, c.height, c.width, raw.data(), c.color, mine);
      bydefinition(c.x, c.y, c.height, c.width, raw.data(), c.color, theirs);
      ASSERT_EQ(std::memcmp(drawn, expected, sizeof drawn), 0)
          << "sprite at (" << c.x << ", " << c.y << ") " << c.height << " x " << c.width << ", transparent "
          << c.color << ", window " << w.minx << ", " << w.miny << " - " << w.maxx << ", " << w.maxy;
    }
  }
  MinX = 0, MinY = 0, MaxX = 319, MaxY = 199;
}

}  // namespace
