// Proportional bitmap fonts: the FNT file format, loading, drawing and measuring text.
#include "virtual/font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "machine.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

namespace {

constexpr int kHeaderBytes = 1062;
constexpr int kGlyphTable = 38;      // offset of kirjain[0] in the file
constexpr int32_t kMaxData = 65535;  // glyph offsets are 16-bit

int32_t read_i32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void release(FONT* kirjasin) {
  delete[] kirjasin->datapointer;
  kirjasin->datapointer = nullptr;
  kirjasin->loaded = 0;
}

// The header as the file lays it out, over the record. The stored datapointer and
// glyph pointers mean nothing here.
void take_header(FONT* kirjasin, const uint8_t* h) {
  std::memcpy(kirjasin->tunniste, h, 4);
  std::memcpy(kirjasin->nimi, h + 4, 25);
  kirjasin->datasize = read_i32(h + 29);
  kirjasin->vali = h[37];
  for (int c = 0; c < 256; ++c) {
    const uint8_t* e = h + kGlyphTable + 4 * c;
    kirjasin->kirjain[c].leveys = e[0];
    kirjasin->kirjain[c].korkeus = e[1];
    kirjasin->kirjain[c].pointer = uint16_t(e[2] | e[3] << 8);
  }
}

int load(FONT* kirjasin, std::FILE* f) {
  uint8_t header[kHeaderBytes] = {};
  size_t got = std::fread(header, 1, kHeaderBytes, f);
  // The old glyph data goes with the old header, so a record loaded twice does not leak.
  release(kirjasin);
  take_header(kirjasin, header);
  if (got < size_t(kHeaderBytes) || std::memcmp(header, "FNT", 3) != 0) return -1;

  int32_t size = kirjasin->datasize;
  if (size < 0 || size > kMaxData) return -2;
  uint8_t* data = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (data == nullptr) return -2;
  size_t count = uint16_t(size);
  size_t taken = std::fread(data, 1, count, f);
  if (taken < count) {
    // Refused: the file ends before the glyph data it announces.
    delete[] data;
    return -2;
  }
  kirjasin->datapointer = data;
  kirjasin->loaded = uint32_t(taken);

  uint16_t sum = 0;  // wraps as the original's 16-bit sum did
  for (auto& glyph : kirjasin->kirjain) {
    glyph.pointer = sum;
    sum = uint16_t(sum + glyph.leveys * glyph.korkeus);
  }
  return 1;
}

}  // namespace

int loadfont(FONT* kirjasin, const char* polku) {
  std::FILE* f = machine::open_file(polku, "rb");
  if (f == nullptr) return 0;
  int result = load(kirjasin, f);
  std::fclose(f);
  return result;
}

void freefont(FONT* kirjasin) { release(kirjasin); }

namespace {

// One glyph with its top left corner at (left, top) on the surface's memory, column by
// column: the plain way, for any glyph.
inline void glyph_columns(const FONT* kirjasin, const Character& glyph, int left, int top, int columns,
                          int rows, uint8_t color, uint8_t* surface) {
  const uint8_t* data = kirjasin->datapointer;
  int height = glyph.korkeus;
  // A glyph table that asks for more than the file held is drawn as far as the data goes.
  uint32_t loaded = kirjasin->loaded;
  uint32_t column = glyph.pointer;
  for (int cx = 0; cx < columns; ++cx, column += uint32_t(height)) {
    if (column >= loaded) break;
    int n = int(std::min<uint32_t>(uint32_t(rows), loaded - column));
    const uint8_t* ink = data + column;
    // Pixel (left + cx, top + cy) at its 16-bit offset, as putpixel writes it.
    unsigned at = unsigned(top) * 320u + unsigned(left + cx);
    // Written whether ink or not, the byte it finds kept: no branch on the glyph's bits.
    for (int cy = 0; cy < n; ++cy, at += 320u) {
      uint8_t& pixel = surface[uint16_t(at)];
      uint8_t mask = uint8_t(-int(ink[cy] != 0));
      pixel = uint8_t((pixel & ~mask) | (color & mask));
    }
  }
}

// The ink pixels of small glyphs, kept per character code with a copy of the glyph's
// bytes, so that a glyph drawn again is its ink written and nothing read from the
// surface. An entry holds only while the glyph's size and every byte are the same.
constexpr int kInkBytes = 64;
struct InkEntry {
  bool valid = false;
  uint8_t leveys = 0, korkeus = 0;
  uint8_t bytes = 0;  // glyph bytes held in the data, copied to raw
  uint8_t count = 0;  // ink pixels
  uint8_t raw[kInkBytes];
  uint8_t cx[kInkBytes], cy[kInkBytes];
  uint16_t offset[kInkBytes];  // cy * 320 + cx
};
InkEntry ink_cache[256];

// Whether n bytes are the same, eight at a time.
inline bool same_bytes(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The entry for the glyph as it stands, or nullptr for a glyph too big to keep.
inline const InkEntry* ink_of(const FONT* kirjasin, unsigned char kirjain) {
  const Character& glyph = kirjasin->kirjain[kirjain];
  uint32_t size = uint32_t(glyph.leveys) * glyph.korkeus;
  if (size > uint32_t(kInkBytes)) return nullptr;
  uint32_t held = glyph.pointer < kirjasin->loaded ? kirjasin->loaded - glyph.pointer : 0;
  uint8_t bytes = uint8_t(std::min(size, held));
  const uint8_t* data = kirjasin->datapointer + glyph.pointer;
  InkEntry& e = ink_cache[kirjain];
  if (e.valid && e.leveys == glyph.leveys && e.korkeus == glyph.korkeus && e.bytes == bytes &&
      same_bytes(e.raw, data, bytes))
    return &e;
  e.valid = true;
  e.leveys = glyph.leveys, e.korkeus = glyph.korkeus, e.bytes = bytes, e.count = 0;
  std::memcpy(e.raw, data, bytes);
  for (int i = 0; i < bytes; ++i) {
    if (data[i] == 0) continue;
    int x = i / glyph.korkeus, y = i % glyph.korkeus;
    e.cx[e.count] = uint8_t(x), e.cy[e.count] = uint8_t(y);
    e.offset[e.count] = uint16_t(y * 320 + x);
    ++e.count;
  }
  return &e;
}

// One glyph with its top left corner at (left, top) on the surface's memory.
inline void glyph_on(const FONT* kirjasin, unsigned char kirjain, int left, int top, uint8_t color,
                     uint8_t* surface) {
  const Character& glyph = kirjasin->kirjain[kirjain];
  // The clip tests are strict against MaxX and MaxY with no test of MinX or MinY, as the
  // original had them; they bound whole columns and rows.
  int columns = std::min<int>(glyph.leveys, MaxX - left);
  int rows = std::min<int>(glyph.korkeus, MaxY - top);
  if (columns <= 0 || rows <= 0) return;
  const InkEntry* e = ink_of(kirjasin, kirjain);
  if (e == nullptr) {
    glyph_columns(kirjasin, glyph, left, top, columns, rows, color, surface);
    return;
  }
  unsigned at = unsigned(top) * 320u + unsigned(left);
  if (columns == glyph.leveys && rows == glyph.korkeus) {
    for (int i = 0; i < e->count; ++i) surface[uint16_t(at + e->offset[i])] = color;
  } else {
    for (int i = 0; i < e->count; ++i)
      if (e->cx[i] < columns && e->cy[i] < rows) surface[uint16_t(at + e->offset[i])] = color;
  }
}

}  // namespace

void viewchar(const FONT* kirjasin, unsigned char kirjain, int x, int y, unsigned char color,
              unsigned where) {
  if (kirjasin->datapointer == nullptr) return;
  glyph_on(kirjasin, kirjain, int16_t(x), int16_t(y), color, surface_memory(uint16_t(where)));
}

void putstr(const FONT* kirjasin, int x, int y, const char* txt, unsigned char color, unsigned where) {
  int16_t at = int16_t(x);
  mouseoff();
  if (kirjasin->datapointer != nullptr) {
    uint8_t* surface = surface_memory(uint16_t(where));
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(txt); *c != 0; ++c) {
      glyph_on(kirjasin, *c, at, int16_t(y), color, surface);
      at = int16_t(at + kirjasin->kirjain[*c].leveys + kirjasin->vali);
    }
  }
  mouseon();
}

int strwidth(const FONT* kirjasin, const char* txt) {
  int width = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(txt); *c != 0; ++c)
    width += kirjasin->kirjain[*c].leveys + kirjasin->vali;
  return width - 1;
}
