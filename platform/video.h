// What the window shows, without SDL: screen bytes to pixels, the picture's place, the one-pass scalers, the
// pointer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace video {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The DAC as 0xFFRRGGBB per pixel value: value v shows DAC entry v & mask, each 6-bit
// component widened to 8 bits as the shots have it.
void argb_palette(const uint8_t dac[768], uint8_t mask, uint32_t out[256]);

// 320 x 200 screen bytes to pixels; `pitch` is the output row length in pixels.
void convert(const uint8_t* screen, const uint32_t palette[256], uint32_t* out, int pitch);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in a w x h area (the rest is letterbox).
Rect fit_4_3(int w, int h);

// How the 320 x 200 screen becomes the picture.
//   sharp    the 4:3 fit; every screen pixel a block, an output pixel that straddles the
//            edge of two blocks mixes the two by how much of it each covers
//   nearest  the 4:3 fit; every output pixel takes the screen pixel its top left corner is on
//   integer  every screen pixel kx x ky output pixels, whole numbers whose ratio comes
//            nearest the 4:3 picture's 5:6, as large as fits, centred
enum class Scale : uint8_t { kSharp = 0, kNearest = 1, kInteger = 2 };
constexpr int kScales = 3;
bool parse_scale(std::string_view name, Scale* out);
const char* scale_name(Scale scale);

// Where the picture lies in a w x h output.
Rect picture_rect(Scale scale, int w, int h);

// A point of the output to the screen pixel under it, clamped to 0-319 x 0-199: the one
// that nearest shows there, and the first of the two that sharp mixes at a block edge.
void area_to_screen(const Rect& picture, int ax, int ay, int* sx, int* sy);

// One output column (or row) of the picture: screen column `src` with weight `weight`
// in 1/256, the rest from src + 1. A weight of 256 copies src.
struct Tap {
  uint16_t src = 0;
  uint16_t weight = 256;
};
constexpr int kWhole = 256;

// The pointer, laid over the screen before scaling, so it is scaled with it and never
// reaches the bars. Colours in the output's pixel format.
struct PointerOverlay {
  bool shown = false;
  int x = 0, y = 0;  // the hot spot in screen pixels
  uint32_t outline = 0xFF000000u;
  uint32_t fill = 0xFFFFFFFFu;
};

// 320 x 200 screen bytes through `palette` into `out` (pitch in pixels), the pointer over them.
void compose(const uint8_t* screen, const uint32_t palette[256], const PointerOverlay& pointer, uint32_t* out,
             int pitch);

// Scales screen memory into a 32-bit output in one pass from per-column and per-row
// tables: each output pixel copies one screen pixel or mixes two neighbours (four at a
// block corner), channel by channel, whatever the byte order of the format.
class Scaler {
 public:
  // Makes the tables for a w x h output; nothing is done when nothing changed.
  void configure(Scale scale, int w, int h);
  Scale scale() const { return scale_; }
  int width() const { return w_; }
  int height() const { return h_; }
  const Rect& picture() const { return picture_; }
  const std::vector<Tap>& columns() const { return cols_; }
  const std::vector<Tap>& rows() const { return rows_; }

  // The picture into out (w x h, pitch in pixels); only its rectangle is written. With
  // `changed` (200 flags, one per screen row), only the output rows that show a changed
  // row are drawn again, from what the last draw into the same output left; the output
  // rows drawn are flagged in *drawn (h flags) when it is given.
  void draw(const uint8_t* screen, const uint32_t palette[256], const PointerOverlay& pointer, uint32_t* out,
            int pitch, const bool* changed = nullptr, std::vector<bool>* drawn = nullptr);
  // The letterbox: everything of the output outside the picture, in `colour`.
  void fill_bars(uint32_t colour, uint32_t* out, int pitch) const;

 private:
  void scale_row(int src_row, uint32_t* out);

  Scale scale_ = Scale::kSharp;
  int w_ = -1, h_ = -1;
  Rect picture_;
  std::vector<Tap> cols_, rows_;
  // The columns as runs: `count` output pixels that copy src, or one that mixes it.
  struct Span {
    uint16_t src, count, weight;
  };
  std::vector<Span> spans_;
  std::vector<uint32_t> line_[2];  // two screen rows scaled across, for the row blends
  int line_row_[2] = {-1, -1};
  uint32_t source_[kWidth * kHeight + 1];
};

// Mixes a and b channel by channel, `weight` (0-256) of a: (a * w + b * (256 - w)) / 256.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t rest = kWhole - weight;
  uint32_t rb = (((a & 0x00FF00FFu) * weight + (b & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * weight + ((b >> 8) & 0x00FF00FFu) * rest) & 0xFF00FF00u;
  return rb | ag;
}

// The mouse pointer, a classic arrow with its hot spot at the top left: rows of
// '.' (clear), 'X' (black outline) and 'o' (white), in screen pixels.
constexpr int kPointerWidth = 10;
constexpr int kPointerHeight = 16;
extern const char* const kPointer[kPointerHeight];

}  // namespace video
