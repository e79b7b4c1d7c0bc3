// Screenshots: writing the indexed PNG with libpng.
#include "png_shot.h"

#include <png.h>

#include <cstdio>

namespace png_shot {

namespace {
// Writes one screen as a paletted PNG through libpng: the file and the two libpng structs come
// first, then the error jump, then header, colour table, rows and end.
constexpr int kWidth = 320;
constexpr int kHeight = 200;
}  // namespace

bool write(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is also null when png is, so one test covers both failures.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  // With no error handler given, libpng reports a failure in the calls below by jumping back here,
  // where the partial file is removed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color table[256];
  for (int i = 0; i < 256; ++i) {
    table[i].red = widen(dac[3 * i]);
    table[i].green = widen(dac[3 * i + 1]);
    table[i].blue = widen(dac[3 * i + 2]);
  }
  png_set_PLTE(png, info, table, 256);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + y * kWidth));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a write error may show only here.
  return std::fclose(file) == 0;
}

}  // namespace png_shot
