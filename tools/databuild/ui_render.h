// Drawing for the interface pictures: colour canvases, shapes, text and quantising to a palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common.h"

namespace data {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);
Rgb rgb8(int r, int g, int b);
// Entry i of `count` spread evenly along the stops (at least two), first to last.
Rgb along(const std::vector<Rgb>& stops, int i, int count);
// An 8-bit component as the DAC keeps it: rounded to 6 bits, then scaled back to 8.
int to_dac(float v);

// The same scrambled 32 bits for the same pixel and seed: the builders' only source of chance.
uint32_t pixel_hash(int x, int y, uint32_t seed);

// A picture in full colour, top row first, quantised to a palette at the end.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  Canvas(int w, int h) : width(w), height(h), px(size_t(w) * h) {}
  Rgb& at(int x, int y) { return px[size_t(y) * width + x]; }
  const Rgb& at(int x, int y) const { return px[size_t(y) * width + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Lays `colour` over the pixel with the given opacity (0 ... 1).
  void blend(int x, int y, Rgb colour, float alpha);
};

// Coverage of a shape per pixel, 0 ... 1.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> a;
  Mask(int w, int h) : width(w), height(h), a(size_t(w) * h, 0.f) {}
  float at(int x, int y) const { return inside(x, y) ? a[size_t(y) * width + x] : 0.f; }
  float& ref(int x, int y) { return a[size_t(y) * width + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

struct Point {
  float x, y;
};
using Contour = std::vector<Point>;

// Fills the contours with the even-odd rule, 4 x 4 samples a pixel, into `mask` (kept
// where it is already higher, so shapes filled one after another join).
void fill_shape(Mask& mask, const std::vector<Contour>& contours);
Mask blur(const Mask& m, int radius);  // two box passes
Mask grow(const Mask& m, int radius);  // largest coverage within a square of the radius
Mask shifted(const Mask& m, int dx, int dy);

// Text of the system font, every pixel `scale` times as big; at scale 2 the diagonals
// are smoothed as the pixel-art doubling rule does. Returns the drawn width.
int draw_text(Mask& mask, const BitmapFont& font, int x, int y, const std::string& text, int scale);
int text_width(const BitmapFont& font, const std::string& text, int scale);

// Smooth value noise 0 ... 1 of the given cell size, the same for the same seed.
float noise(float x, float y, float cell, uint32_t seed);
// A fractal sum of octaves of noise, 0 ... 1.
float fbm(float x, float y, float cell, int octaves, uint32_t seed);

// Nearest palette entry among `allowed` (all 256 when empty), with a 4 x 4 ordered dither
// of the given strength in 8-bit units (0: none).
Picture quantise(const Canvas& c, const Palette& pal, float dither, const std::vector<int>& allowed = {});
// A palette for a picture by median cut: entry 0 black, entries 1 ... 255 from its colours.
Palette median_cut(const Canvas& c);

}  // namespace data
