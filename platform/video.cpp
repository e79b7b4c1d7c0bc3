// What the window shows: conversion, the picture's place, the scalers' tables and their one pass.
#include "video.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Screen row y through the palette, with the pointer's part of that row over it.
void compose_row(const uint8_t* screen, int y, const uint32_t palette[256], const PointerOverlay& pointer,
                 uint32_t* out) {
  const uint8_t* src = screen + y * kWidth;
  for (int x = 0; x < kWidth; ++x) out[x] = palette[src[x]];
  int j = y - pointer.y;
  if (!pointer.shown || j < 0 || j >= kPointerHeight) return;
  for (int i = 0; i < kPointerWidth; ++i) {
    int x = pointer.x + i;
    if (x < 0 || x >= kWidth) continue;
    char c = kPointer[j][i];
    if (c == 'X') out[x] = pointer.outline;
    if (c == 'o') out[x] = pointer.fill;
  }
}

}  // namespace

void compose(const uint8_t* screen, const uint32_t palette[256], const PointerOverlay& pointer, uint32_t* out,
             int pitch) {
  for (int y = 0; y < kHeight; ++y) compose_row(screen, y, palette, pointer, out + y * pitch);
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

bool parse_scale(std::string_view name, Scale* out) {
  for (int i = 0; i < kScales; ++i) {
    if (name == scale_name(Scale(i))) {
      *out = Scale(i);
      return true;
    }
  }
  return false;
}

const char* scale_name(Scale scale) {
  switch (scale) {
    case Scale::kNearest:
      return "nearest";
    case Scale::kInteger:
      return "integer";
    case Scale::kSharp:
      break;
  }
  return "sharp";
}

namespace {

// How far kx x ky blocks are from the 5:6 of a 4:3 picture, as the larger of 6 kx and
// 5 ky over the smaller; compared as fractions, so no rounding decides.
struct Ratio {
  int64_t num, den;
};
Ratio aspect_error(int kx, int ky) {
  int64_t a = 6 * int64_t(kx), b = 5 * int64_t(ky);
  return a >= b ? Ratio{a, b} : Ratio{b, a};
}
bool less(Ratio a, Ratio b) { return a.num * b.den < b.num * a.den; }

}  // namespace

Rect picture_rect(Scale scale, int w, int h) {
  if (scale != Scale::kInteger || w < kWidth || h < kHeight) return fit_4_3(w, h);
  // The tallest blocks that fit, with the width nearest 5:6 of them; blocks further from
  // it than 4:5 (square ones are 5:6 off by 1.2) give way to smaller ones.
  const Ratio kTooFar{5, 4};
  int max_kx = w / kWidth;
  for (int ky = h / kHeight; ky >= 1; --ky) {
    int best = 0;
    for (int kx : {ky * 5 / 6, ky * 5 / 6 + 1}) {
      if (kx < 1 || kx > max_kx) continue;
      if (best == 0 || less(aspect_error(kx, ky), aspect_error(best, ky))) best = kx;
    }
    if (best == 0 || !less(aspect_error(best, ky), kTooFar)) continue;
    Rect r;
    r.w = kWidth * best;
    r.h = kHeight * ky;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
  }
  return fit_4_3(w, h);
}

void area_to_screen(const Rect& picture, int ax, int ay, int* sx, int* sy) {
  if (picture.w <= 0 || picture.h <= 0) {
    *sx = *sy = 0;
    return;
  }
  int64_t dx = int64_t(ax) - picture.x, dy = int64_t(ay) - picture.y;
  // Floor division, so points left of or above the picture clamp to 0.
  int64_t x = dx >= 0 ? dx * kWidth / picture.w : -1;
  int64_t y = dy >= 0 ? dy * kHeight / picture.h : -1;
  *sx = int(std::clamp<int64_t>(x, 0, kWidth - 1));
  *sy = int(std::clamp<int64_t>(y, 0, kHeight - 1));
}

namespace {

// Output pixel i of m along an axis of n screen pixels.
Tap sharp_tap(int64_t i, int64_t m, int64_t n) {
  int64_t s = i * n / m;
  // Block s ends at (s + 1) m / n output pixels; the part of [i, i + 1) before that, in 1/n.
  int64_t covered = (s + 1) * m - i * n;
  if (covered >= n || s + 1 >= n) return Tap{uint16_t(s), kWhole};
  int64_t weight = (2 * kWhole * covered + n) / (2 * n);
  if (weight >= kWhole) return Tap{uint16_t(s), kWhole};
  if (weight <= 0) return Tap{uint16_t(s + 1), kWhole};
  return Tap{uint16_t(s), uint16_t(weight)};
}

// The screen pixel under the output pixel's first edge, the one the pointer maps to.
Tap nearest_tap(int64_t i, int64_t m, int64_t n) { return Tap{uint16_t(std::min(i * n / m, n - 1)), kWhole}; }

void make_axis(Scale scale, int m, int n, std::vector<Tap>* out) {
  out->resize(size_t(std::max(m, 0)));
  for (int i = 0; i < m; ++i) (*out)[i] = scale == Scale::kSharp ? sharp_tap(i, m, n) : nearest_tap(i, m, n);
}

// Apart, so that the compiler may take several pixels at a time.
void mix_rows(const uint32_t* __restrict a, const uint32_t* __restrict b, uint32_t weight,
              uint32_t* __restrict out, int n) {
  for (int x = 0; x < n; ++x) out[x] = mix(a[x], b[x], weight);
}

}  // namespace

void Scaler::configure(Scale scale, int w, int h) {
  if (scale == scale_ && w == w_ && h == h_) return;
  scale_ = scale;
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  picture_ = picture_rect(scale, w_, h_);
  make_axis(scale, picture_.w, kWidth, &cols_);
  make_axis(scale, picture_.h, kHeight, &rows_);
  spans_.clear();
  for (const Tap& t : cols_) {
    if (t.weight == kWhole && !spans_.empty() && spans_.back().weight == kWhole &&
        spans_.back().src == t.src) {
      ++spans_.back().count;
    } else {
      spans_.push_back(Span{t.src, 1, t.weight});
    }
  }
  for (auto& line : line_) line.assign(size_t(picture_.w), 0);
}

void Scaler::scale_row(int src_row, uint32_t* out) {
  const uint32_t* s = source_ + src_row * kWidth;
  for (const Span& span : spans_) {
    if (span.weight == kWhole) {
      uint32_t c = s[span.src];
      for (int i = 0; i < span.count; ++i) *out++ = c;
    } else {
      *out++ = mix(s[span.src], s[span.src + 1], span.weight);
    }
  }
}

void Scaler::draw(const uint8_t* screen, const uint32_t palette[256], const PointerOverlay& pointer,
                  uint32_t* out, int pitch, const bool* changed, std::vector<bool>* drawn) {
  if (drawn) drawn->assign(size_t(std::max(picture_.h, 0)), false);
  if (picture_.w <= 0 || picture_.h <= 0) return;
  for (int y = 0; y < kHeight; ++y) {
    if (!changed || changed[y]) compose_row(screen, y, palette, pointer, source_ + y * kWidth);
  }
  line_row_[0] = line_row_[1] = -1;
  // Rows only go down, so two scaled screen rows serve every copy and every mix.
  auto line = [this](int row) -> const uint32_t* {
    for (int k = 0; k < 2; ++k) {
      if (line_row_[k] == row) return line_[k].data();
    }
    int k = line_row_[0] < line_row_[1] ? 0 : 1;
    scale_row(row, line_[k].data());
    line_row_[k] = row;
    return line_[k].data();
  };
  size_t bytes = size_t(picture_.w) * sizeof(uint32_t);
  for (int y = 0; y < picture_.h; ++y) {
    Tap t = rows_[y];
    bool blend = t.weight != kWhole;
    if (changed && !changed[t.src] && !(blend && changed[t.src + 1])) continue;
    if (drawn) (*drawn)[size_t(y)] = true;
    uint32_t* dst = out + int64_t(picture_.y + y) * pitch + picture_.x;
    const uint32_t* a = line(t.src);
    if (!blend) {
      std::memcpy(dst, a, bytes);
      continue;
    }
    const uint32_t* b = line(t.src + 1);
    a = line(t.src);  // still held: only the older of the two is ever replaced
    mix_rows(a, b, t.weight, dst, picture_.w);
  }
}

void Scaler::fill_bars(uint32_t colour, uint32_t* out, int pitch) const {
  auto fill = [&](int x, int y, int w, int h) {
    for (int r = 0; r < h; ++r) std::fill_n(out + int64_t(y + r) * pitch + x, w, colour);
  };
  const Rect& p = picture_;
  fill(0, 0, w_, p.y);
  fill(0, p.y + p.h, w_, h_ - p.y - p.h);
  fill(0, p.y, p.x, p.h);
  fill(p.x + p.w, p.y, w_ - p.x - p.w, p.h);
}

}  // namespace video
