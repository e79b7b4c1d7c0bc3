// Palettes, fades and raw images.
#include "virtual/palette.h"

#include <cstdint>
#include <cstdio>

#include "machine.h"
#include "virtual/graphics.h"

namespace {
constexpr int kEntries = 256;
}  // namespace

// kohde needs room for 768 bytes.
void loadpalette(const char* polku, unsigned char* kohde) {
  std::FILE* f = machine::open_file(polku, "rb");
  if (f == nullptr) return;
  size_t got = std::fread(kohde, 1, 768, f);  // a short file fills only as far as it goes
  (void)got;
  std::fclose(f);
}

void setpalette(const unsigned char* p) {
  // With the mask at 0xFF a pixel value selects the entry of the same number, so all 256 entries
  // count.
  machine::set_colour_mask(0xFF);
  for (int i = 0; i < kEntries; ++i)
    machine::set_palette_entry(uint8_t(i), p[3 * i] / 4, p[3 * i + 1] / 4, p[3 * i + 2] / 4);
}

// Starts from what the hardware holds, so it also works from a half-finished fade. Components drop
// by one a step, so dark ones reach black early: 10 takes 10 steps, 63 takes 63.
void fadeout(int d) {
  uint8_t r[kEntries], g[kEntries], b[kEntries];
  for (int i = 0; i < kEntries; ++i) machine::get_palette_entry(uint8_t(i), &r[i], &g[i], &b[i]);
  for (int step = 0; step < 64; ++step) {
    machine::delay_ms(d);
    waitretrace();
    for (int i = 0; i < kEntries; ++i) {
      // Without the test an unsigned 0 would wrap to 255.
      if (r[i] > 0) --r[i];
      if (g[i] > 0) --g[i];
      if (b[i] > 0) --b[i];
      machine::set_palette_entry(uint8_t(i), r[i], g[i], b[i]);
    }
  }
}

void fadein(const unsigned char* p, int d) {
  uint8_t target[3 * kEntries];
  // Scaled to the 6-bit range the hardware reads back, so the two can be compared: 200 becomes 50,
  // and from 20 that takes 30 steps. No distance exceeds 63, so 64 steps always arrive.
  for (int i = 0; i < 3 * kEntries; ++i) target[i] = p[i] / 4;
  uint8_t now[3 * kEntries];
  for (int i = 0; i < kEntries; ++i)
    machine::get_palette_entry(uint8_t(i), &now[3 * i], &now[3 * i + 1], &now[3 * i + 2]);
  for (int step = 0; step < 64; ++step) {
    machine::delay_ms(d);
    waitretrace();
    for (int i = 0; i < kEntries; ++i) {
      for (int c = 3 * i; c < 3 * i + 3; ++c) {
        if (now[c] < target[c])
          ++now[c];
        else if (now[c] > target[c])
          --now[c];
      }
      machine::set_palette_entry(uint8_t(i), now[3 * i], now[3 * i + 1], now[3 * i + 2]);
    }
  }
}

void loadraw(const char* polku, unsigned char* kohde, long offset, long koko) {
  std::FILE* f = machine::open_file(polku, "rb");
  if (f == nullptr) return;
  // An offset the file cannot seek to reads nothing rather than the wrong bytes.
  if (std::fseek(f, offset, SEEK_SET) == 0) {
    // 64000 passes unchanged, but 65536 becomes 0 and reads nothing.
    size_t count = uint16_t(koko);                // the count was a 16-bit word
    size_t got = std::fread(kohde, 1, count, f);  // a short file fills only as far as it goes
    (void)got;
  }
  std::fclose(f);
}

// With height 2 and width 3, row y + 1 takes bytes 3-5 and row y + 2 bytes 0-2. raw must hold
// height * width bytes; a zero or negative size draws nothing.
void viewraw(int x, int y, int height, int width, const unsigned char* raw, unsigned where) {
  int left = int16_t(x), top = int16_t(y), h = int16_t(height), w = int16_t(width);
  int koko = h * w;
  for (int a = 1; a <= h; ++a)
    for (int b = 0; b < w; ++b) putpixel(left + b, top + a, raw[koko - a * w + b], where);
}
