// shot_pixels FILE.png: writes a shot's width and height (two bytes each, little-endian),
// its pixel values and its colour table to stdout, for hashing what a shot shows rather
// than how the PNG happens to be compressed. Status 1 when it is no 8-bit palette PNG.
#include <cstdio>

#include "test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shot_pixels FILE.png\n");
    return 2;
  }
  test::IndexedPng png;
  if (!test::read_indexed_png(argv[1], &png)) {
    std::fprintf(stderr, "shot_pixels: %s is no 8-bit palette PNG\n", argv[1]);
    return 1;
  }
  const unsigned char size[4] = {static_cast<unsigned char>(png.width & 0xFF), static_cast<unsigned char>(png.width >> 8),
                                 static_cast<unsigned char>(png.height & 0xFF),
                                 static_cast<unsigned char>(png.height >> 8)};
  std::fwrite(size, 1, sizeof size, stdout);
  std::fwrite(png.pixels.data(), 1, png.pixels.size(), stdout);
  std::fwrite(png.palette.data(), 1, png.palette.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
