// What the window shows: conversion, fit and pointer.
#include "video.h"

#include <algorithm>

#include "png_shot.h"

namespace video {

// clang-format off
const char* const kPointer[kPointerHeight] = {
    "X.........",
    "XX........",
    "XoX.......",
    "XooX......",
    "XoooX.....",
    "XooooX....",
    "XoooooX...",
    "XooooooX..",
    "XoooooooX.",
    "XooooooooX",
    "XooooXXXXX",
    "XooXooX...",
    "XoX.XooX..",
    "XX..XooX..",
    "X....XooX.",
    ".....XXXX.",
};
// clang-format on

void argb_palette(const uint8_t dac[768], uint8_t mask, uint32_t out[256]) {
  for (int v = 0; v < 256; ++v) {
    const uint8_t* e = dac + 3 * (v & mask);
    out[v] = 0xFF000000u | uint32_t(png_shot::widen(e[0])) << 16 | uint32_t(png_shot::widen(e[1])) << 8 |
             png_shot::widen(e[2]);
  }
}

void convert(const uint8_t* screen, const uint32_t palette[256], uint32_t* out, int pitch) {
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* src = screen + y * kWidth;
    uint32_t* dst = out + y * pitch;
    for (int x = 0; x < kWidth; ++x) dst[x] = palette[src[x]];
  }
}

Rect fit_4_3(int w, int h) {
  Rect r;
  if (w <= 0 || h <= 0) return r;
  if (int64_t(w) * 3 >= int64_t(h) * 4) {
    r.h = h;
    r.w = int(int64_t(h) * 4 / 3);
  } else {
    r.w = w;
    r.h = int(int64_t(w) * 3 / 4);
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

void area_to_screen(const Rect& shown, int ax, int ay, int* sx, int* sy) {
  if (shown.w <= 0 || shown.h <= 0) {
    *sx = *sy = 0;
    return;
  }
  int64_t dx = int64_t(ax) - shown.x, dy = int64_t(ay) - shown.y;
  // Floor division, so points left of or above the picture clamp to 0.
  int64_t x = dx >= 0 ? dx * kWidth / shown.w : -1;
  int64_t y = dy >= 0 ? dy * kHeight / shown.h : -1;
  *sx = int(std::clamp<int64_t>(x, 0, kWidth - 1));
  *sy = int(std::clamp<int64_t>(y, 0, kHeight - 1));
}

}  // namespace video
