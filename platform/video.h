// What the window shows, without SDL: screen bytes to ARGB pixels, the 4:3 fit, and the pointer's shape.
#pragma once

#include <cstdint>

namespace video {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The DAC as 0xFFRRGGBB per pixel value: value v shows DAC entry v & mask, each 6-bit
// component widened to 8 bits as the shots have it.
void argb_palette(const uint8_t dac[768], uint8_t mask, uint32_t out[256]);

// 320 x 200 screen bytes to ARGB pixels; `pitch` is the output row length in pixels.
void convert(const uint8_t* screen, const uint32_t palette[256], uint32_t* out, int pitch);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in a w x h area (the rest is letterbox).
Rect fit_4_3(int w, int h);

// A point of the area to the screen pixel under it, clamped to 0-319 x 0-199.
void area_to_screen(const Rect& shown, int ax, int ay, int* sx, int* sy);

// The mouse pointer, a classic arrow with its hot spot at the top left: rows of
// '.' (clear), 'X' (black outline) and 'o' (white), in screen pixels.
constexpr int kPointerWidth = 10;
constexpr int kPointerHeight = 16;
extern const char* const kPointer[kPointerHeight];

}  // namespace video
