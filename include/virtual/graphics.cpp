// Video mode, surfaces, the frame copy, the retrace wait and the drawing primitives.
#include "virtual/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "machine.h"
#include "virtual/input.h"

int16_t MinX = 0, MinY = 0, MaxX = 319, MaxY = 199;

uint8_t* surface_detail::buffers[256];
int surface_detail::buffer_count = 0;

namespace {

constexpr int kShownBytes = 64000;

// Program buffers get handles in registration order from kFirstHandle up.
using surface_detail::buffer_count;
using surface_detail::buffers;
using surface_detail::kFirstHandle;
constexpr int kMaxBuffers = int(sizeof buffers / sizeof buffers[0]);

Surface scratch;  // behind every unknown handle; never shown

// The 16-bit offset of pixel (x, y), wrapping as the segment offset did.
inline uint16_t offset_of(int x, int y) { return uint16_t(unsigned(y) * 320u + unsigned(x)); }

// 16 pixels at a time, in the compiler's vector type (SSE2 on x86-64).
typedef uint8_t Pixels16 __attribute__((vector_size(16)));

// A sprite row of 16 to 32 pixels over the surface, the transparent ones keeping their
// bytes, as two runs of 16: the first from the start, the second ending at the row's end.
// Both are read before either is written, so the pixels they share get the same value
// from both and no read waits for a write still on its way.
inline void blend_row(uint8_t* out, const uint8_t* in, int n, uint8_t transparent) {
  Pixels16 a0, a1, o0, o1;
  std::memcpy(&a0, in, 16);
  std::memcpy(&a1, in + n - 16, 16);
  std::memcpy(&o0, out, 16);
  std::memcpy(&o1, out + n - 16, 16);
  Pixels16 t = transparent - Pixels16{};  // every lane the transparent colour
  Pixels16 m0 = Pixels16(a0 != t), m1 = Pixels16(a1 != t);
  o0 = (a0 & m0) | (o0 & ~m0);
  o1 = (a1 & m1) | (o1 & ~m1);
  std::memcpy(out + n - 16, &o1, 16);
  std::memcpy(out, &o0, 16);
}

}  // namespace

void reset_graphics() {
  MinX = 0;
  MinY = 0;
  MaxX = 319;
  MaxY = 199;
  std::fill(std::begin(buffers), std::end(buffers), nullptr);
  buffer_count = 0;
  std::memset(scratch, 0, sizeof scratch);
}

uint16_t segment_of(Surface& buffer) {
  for (int i = 0; i < buffer_count; ++i)
    if (buffers[i] == buffer) return uint16_t(kFirstHandle + i);
  if (buffer_count == kMaxBuffers) std::abort();  // a program has a handful of buffers
  buffers[buffer_count] = buffer;
  return uint16_t(kFirstHandle + buffer_count++);
}

uint8_t* surface_detail::other_memory(uint16_t where) {
  if (where == SCREEN) return machine::screen_memory();
  return scratch;
}

void grafx() {
  machine::set_graphics_mode();
  machine::mouse_reset();
  resetmouse();
}

void text() {
  machine::set_text_mode();
  machine::mouse_reset();
  resetmouse();
}

void draw(unsigned source) {
  // memmove: draw(SCREEN) copies the screen onto itself.
  std::memmove(machine::screen_memory(), surface_memory(uint16_t(source)), kShownBytes);
}

void waitretrace() { machine::wait_retrace(); }

void cls(unsigned char col, unsigned where) {
  std::memset(surface_memory(uint16_t(where)), col, kShownBytes);
}

void line(int left, int top, int right, int bottom, int colour, unsigned where) {
  // Coordinates are 16-bit, as the original's ints were.
  int x1 = int16_t(left), y1 = int16_t(top), x2 = int16_t(right), y2 = int16_t(bottom);
  unsigned char col = uint8_t(colour);
  mouseoff();
  int dx = std::abs(x2 - x1);
  int dy = std::abs(y2 - y1);
  if ((dx >= dy && x1 > x2) || (dy > dx && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int y_sign = (y2 - y1 < 0) ? -1 : 1;
  int x_sign = (x2 - x1 < 0) ? -1 : 1;
  uint8_t* surface = surface_memory(uint16_t(where));  // every pixel as putpixel writes it
  int x = x1, y = y1, flag = 0;
  if (dx >= dy) {
    while (x <= x2) {
      // dx > 0: a line of one point draws that point, not the one below it.
      if (flag >= dx && dx > 0) {
        flag -= dx;
        y += y_sign;
      }
      surface[offset_of(x, y)] = col;
      ++x;
      flag += dy;
    }
  } else {
    while (y <= y2) {
      if (flag >= dy) {
        flag -= dy;
        x += x_sign;
      }
      surface[offset_of(x, y)] = col;
      ++y;
      flag += dx;
    }
  }
  mouseon();
}

void rect(int x1, int y1, int x2, int y2, int color, unsigned where) {
  line(x1, y1, x2, y1, color, where);
  line(x1, y1, x1, y2, color, where);
  line(x1, y2, x2, y2, color, where);
  line(x2, y2, x2, y1, color, where);
}

void fillrect(int x1, int y1, int x2, int y2, int color, unsigned where) {
  int left = int16_t(x1), top = int16_t(y1), right = int16_t(x2), bottom = int16_t(y2);
  mouseoff();
  uint8_t* surface = surface_memory(uint16_t(where));
  for (int x = left; x < right; ++x)
    for (int y = top; y < bottom; ++y) surface[offset_of(x, y)] = uint8_t(color);
  mouseon();
}

unsigned int clipsize(int x1, int y1, int x2, int y2) {
  return uint16_t(unsigned(x2 - x1 + 1) * unsigned(y2 - y1 + 1));
}

void getclip(int x1, int y1, int x2, int y2, unsigned char* clip, unsigned seg) {
  int left = int16_t(x1), top = int16_t(y1);
  int leveys = int16_t(x2) - left, korkeus = int16_t(y2) - top;
  const uint8_t* source = surface_memory(uint16_t(seg));
  mouseoff();
  size_t taulukko = 0;
  for (int y = 0; y <= korkeus; ++y)
    for (int x = 0; x <= leveys; ++x) clip[taulukko++] = source[offset_of(left + x, top + y)];
  mouseon();
}

void putclip(int x1, int y1, int leveys, int korkeus, const unsigned char* clip, unsigned where) {
  int left = int16_t(x1), top = int16_t(y1), w = int16_t(leveys), h = int16_t(korkeus);
  mouseoff();
  uint8_t* surface = surface_memory(uint16_t(where));
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) {
      int px = left + x, py = top + y;
      if (px >= MinX && px <= MaxX && py >= MinY && py <= MaxY)
        surface[offset_of(px, py)] = clip[size_t(y) * size_t(w + 1) + size_t(x)];
    }
  mouseon();
}

void drawsprite(int x, int y, int height, int width, const unsigned char* raw, int color, unsigned where) {
  int left = int16_t(x), top = int16_t(y), h = int16_t(height), w = int16_t(width);
  int16_t transparent = int16_t(color);
  int koko = h * w;
  // The clip tests hold for whole rows and columns, so they bound the loops instead of
  // being asked pixel by pixel: columns b with MinX <= x + b <= MaxX, and rows a with
  // MinY <= y + a < MaxY (row 199 is never drawn, as the original's test had it).
  int b1 = std::max(0, MinX - left), b2 = std::min(w - 1, MaxX - left);
  int a1 = std::max(1, MinY - top), a2 = std::min(h, MaxY - 1 - top);
  if (b1 > b2) return;
  uint8_t* surface = surface_memory(uint16_t(where));
  int n = b2 - b1 + 1;
  // A transparent colour outside 0-255 is never met, so such a sprite is drawn whole;
  // otherwise the test is a byte's, which the compiler can take 16 pixels at a time.
  bool opaque = transparent < 0 || transparent > 255;
  uint8_t see_through = uint8_t(transparent);
  for (int a = a1; a <= a2; ++a) {
    const unsigned char* row = raw + (koko - a * w) + b1;
    uint16_t start = offset_of(left + b1, top + a);
    if (start + n <= SURFACE_BYTES) {
      // The row does not wrap: a transparent pixel keeps the byte it finds, so the row
      // can be written whole.
      uint8_t* out = surface + start;
      bool apart = row + n <= out || out + n <= row;
      if (opaque)
        std::memmove(out, row, size_t(n));
      else if (n >= 16 && n <= 32 && apart)
        blend_row(out, row, n, see_through);
      else
        for (int b = 0; b < n; ++b) out[b] = row[b] != see_through ? row[b] : out[b];
    } else {
      for (int b = 0; b < n; ++b)
        if (row[b] != transparent) surface[uint16_t(start + b)] = row[b];
    }
  }
}
