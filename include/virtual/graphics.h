// Video mode, surfaces, the frame copy, the retrace wait and the drawing primitives.
#pragma once

#include <cstdint>

// Surfaces are 65536-byte arrays named by 16-bit handles; 0xA000 is the screen.
// Pixel (x, y) is the byte at offset y * 320 + x, computed in 16 bits, so whatever
// coordinates a caller passes, every write lands inside the surface's array.
constexpr int SURFACE_BYTES = 65536;
using Surface = uint8_t[SURFACE_BYTES];
constexpr uint16_t SCREEN = 0xA000;

// The handle of a program buffer, as DOS would give its segment. Registers the buffer
// on first use; the same buffer always gets the same handle.
uint16_t segment_of(Surface& buffer);
namespace surface_detail {
constexpr uint16_t kFirstHandle = 0x1000;  // program buffers from here up, clear of 0xA000
extern uint8_t* buffers[256];
extern int buffer_count;
uint8_t* other_memory(uint16_t where);  // the screen, or the scratch surface
}  // namespace surface_detail

// The memory behind a handle. An unknown handle gives a scratch surface that is never shown.
// In the header, as every pixel drawn asks it.
inline uint8_t* surface_memory(uint16_t where) {
  unsigned i = unsigned(where) - surface_detail::kFirstHandle;
  if (i < 256 && i < unsigned(surface_detail::buffer_count)) return surface_detail::buffers[i];
  return surface_detail::other_memory(where);
}

// The fixed clip window of drawsprite, putclip and viewchar.
extern int16_t MinX, MinY, MaxX, MaxY;

// As at program start: the whole screen as clip window, no buffer registered (handles
// are given anew from the first), the scratch surface cleared.
void reset_graphics();

// Mode switches: graphics mode 13h, or 80 x 25 text; each resets the mouse driver twice.
void grafx();
void text();

// Copies the first 64000 bytes of `source` to the screen.
void draw(unsigned source);
// Returns at the start of the next vertical retrace.
void waitretrace();
void cls(unsigned char col, unsigned where);

// One pixel at the 16-bit offset Y * 320 + X; no clipping.
inline void putpixel(int X, int Y, unsigned char Col, unsigned where) {
  surface_memory(uint16_t(where))[uint16_t(unsigned(Y) * 320u + unsigned(X))] = Col;
}
// A line including both end points, truncating the minor coordinate; hides the pointer.
void line(int left, int top, int right, int bottom, int colour, unsigned where);
// The outline of (x1, y1)-(x2, y2), both corners included, as four lines.
void rect(int x1, int y1, int x2, int y2, int color, unsigned where);
// Fills x1 <= x < x2, y1 <= y < y2: column x2 and row y2 stay as they are.
void fillrect(int x1, int y1, int x2, int y2, int color, unsigned where);

// Bytes getclip stores for (x1, y1)-(x2, y2), a 16-bit product.
unsigned int clipsize(int x1, int y1, int x2, int y2);
// Saves the rectangle (x1, y1)-(x2, y2), both corners included, row by row.
void getclip(int x1, int y1, int x2, int y2, unsigned char* clip, unsigned seg);
// Puts a saved block back at (x1, y1), clipped to the clip window; leveys and korkeus
// are one less than the block's width and height.
void putclip(int x1, int y1, int leveys, int korkeus, const unsigned char* clip, unsigned where);

// A bottom-row-first sprite on rows y + 1 ... y + height, clipped, `color` transparent.
void drawsprite(int x, int y, int height, int width, const unsigned char* raw, int color, unsigned where);
