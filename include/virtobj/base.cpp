// The toolkit's globals and shared drawing, Form, Frame and Button.
#include <cstring>

#include "machine.h"
#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

// Holds the drawing target, highlight colour and font that the widgets share, with the helpers
// they build on: bevels, text, bounded label copies and the pointer test. setsystem has to run
// before a widget draws, since drawing goes to VirSeg with sysfont. Form, Frame and Button work
// alike: muodosta stores the corners and sets default colours, options called after it replaces
// them, and piirra draws. Button adds a polled click that shows the pressed look before it
// answers.
unsigned int VirSeg = 0;
int VALKOINEN = 15;
FONT sysfont = {};

void reset_toolkit() {
  VirSeg = 0;
  VALKOINEN = 15;
  // The font is released before the struct is cleared, since freefont works from what the struct
  // still holds.
  freefont(&sysfont);
  sysfont = {};
}

// Returns loadfont's result as it is. VirSeg is switched even when the load fails.
int setsystem(const char* polku, unsigned int seg) {
  VirSeg = seg;
  return loadfont(&sysfont, polku);
}

namespace virtobj {

void wait_ms(int ms) {
  if (ms > 0) machine::delay_ms(ms);
}

// The index is unsigned because a plain char above 127 could turn negative.
int glyph_height(unsigned char c) { return sysfont.kirjain[c].korkeus; }

int text_width(const unsigned char* s) { return strwidth(&sysfont, reinterpret_cast<const char*>(s)); }

void draw_text(int x, int y, const unsigned char* s, int color) {
  putstr(&sysfont, x, y, reinterpret_cast<const char*>(s), static_cast<unsigned char>(color), VirSeg);
}

// A null src gives an empty string, and a long one is cut to size - 1 bytes, so a size of 25 keeps
// 24 bytes and a zero.
void copy_text(unsigned char* dst, int size, const char* src) {
  int n = 0;
  if (src != nullptr)
    for (; n < size - 1 && src[n] != 0; ++n) dst[n] = static_cast<unsigned char>(src[n]);
  // The rest is zeroed too: label placement reads the second byte even of "".
  for (; n < size; ++n) dst[n] = 0;
}

// Stops before the first byte that takes the sum over room. With glyphs 5 wide, vali 1 and room
// 12, two bytes stay, as a third makes 18. out must be able to hold all of s and its zero.
void text_head(const unsigned char* s, int room, unsigned char* out) {
  int sum = 0, n = 0;
  for (; s[n] != 0; ++n) {
    sum += sysfont.kirjain[s[n]].leveys + sysfont.vali;
    if (sum > room) break;
    out[n] = s[n];
  }
  out[n] = 0;
}

// The border itself does not count: with x1 = 10 and x2 = 18, x hits from 11 to 17.
int pointer_inside(int x1, int y1, int x2, int y2) {
  int x = mousex(), y = mousey();
  return (x1 < x && x < x2 && y1 < y && y < y2) ? 1 : 0;
}

namespace {

// The face, then the right and bottom edges, then the top and left ones over them.
void bevel(int x1, int y1, int x2, int y2, int color, int bottom_right, int top_left) {
  fillrect(x1, y1, x2, y2, color, VirSeg);
  line(x2, y1, x2, y2, bottom_right, VirSeg);
  line(x2, y2, x1, y2, bottom_right, VirSeg);
  // These two lines stop a pixel short, so the top right and bottom left corners keep the
  // bottom_right colour.
  line(x1, y1, x2 - 1, y1, top_left, VirSeg);
  line(x1, y1, x1, y2 - 1, top_left, VirSeg);
}

}  // namespace

void raised_bevel(int x1, int y1, int x2, int y2, int color, int scolor) {
  bevel(x1, y1, x2, y2, color, scolor, VALKOINEN);
}

void pressed_bevel(int x1, int y1, int x2, int y2, int color, int scolor) {
  bevel(x1, y1, x2, y2, color, VALKOINEN, scolor);
}

}  // namespace virtobj

using namespace virtobj;

namespace {

// Label placement: the height is that of the label's second byte (glyph 0 for a
// one-character label), kept as the original measured it.
void centred(int x1, int y1, int x2, int y2, const unsigned char* txt, int* tx, int* ty) {
  *tx = (x1 + x2) / 2 - text_width(txt) / 2;
  *ty = (y1 + y2) / 2 - glyph_height(txt[1]) / 2 + 1;
}

}  // namespace

// ---- Form -----------------------------------------------------------------------

void Form::muodosta(int x, int y, int xx, int yy) {
  x1 = x;
  y1 = y;
  x2 = xx;
  y2 = yy;
  options(7, 8, 3);
}

void Form::options(unsigned char c, unsigned char sc, unsigned char s) {
  color = c;
  scolor = sc;
  syvennys = s;
}

// Inside the outer edge, syvennys pixels in, a second edge is drawn with the two colours swapped,
// which looks sunken.
void Form::piirra() {
  int s = syvennys;
  fillrect(x1, y1, x2, y2, color, VirSeg);
  line(x2, y1, x2, y2, scolor, VirSeg);
  line(x2, y2, x1, y2, scolor, VirSeg);
  line(x1 + s, y1 + s, x1 + s, y2 - s, scolor, VirSeg);
  line(x1 + s, y1 + s, x2 - s, y1 + s, scolor, VirSeg);
  line(x2 - s, y1 + s, x2 - s, y2 - s, VALKOINEN, VirSeg);
  line(x2 - s, y2 - s, x1 + s, y2 - s, VALKOINEN, VirSeg);
  line(x1, y1, x2 - 1, y1, VALKOINEN, VirSeg);
  line(x1, y1, x1, y2 - 1, VALKOINEN, VirSeg);
}

// ---- Frame ----------------------------------------------------------------------

void Frame::muodosta(int ax, int ay, int lx, int ly, const char* otsikko) {
  x1 = ax;
  y1 = ay;
  x2 = lx;
  y2 = ly;
  copy_text(txt, sizeof txt, otsikko);
  options(7, 8, 0);
}

void Frame::options(int v, int sv, int tv) {
  color = static_cast<unsigned char>(v);
  scolor = static_cast<unsigned char>(sv);
  txtcolor = static_cast<unsigned char>(tv);
}

// Nothing is filled, so what lies inside stays. Each edge pairs a scolor line with a VALKOINEN one
// beside it, and the top edge breaks at x1 + 4 for the w pixels of the title.
void Frame::piirra() {
  int w = text_width(txt);
  int h = glyph_height(txt[1]);
  line(x1, y1, x1 + 3, y1, scolor, VirSeg);
  line(x1 + 2, y1 + 1, x1 + 3, y1 + 1, VALKOINEN, VirSeg);
  draw_text(x1 + 4, y1 - h / 2 + 1, txt, txtcolor);
  line(x1 + 4 + w, y1, x2, y1, scolor, VirSeg);
  line(x1 + 4 + w, y1 + 1, x2 - 2, y1 + 1, VALKOINEN, VirSeg);
  line(x1, y1, x1, y2, scolor, VirSeg);
  line(x1 + 1, y1 + 2, x1 + 1, y2 - 2, VALKOINEN, VirSeg);
  line(x2, y1, x2, y2, VALKOINEN, VirSeg);
  line(x2 - 1, y1 + 2, x2 - 1, y2 - 2, scolor, VirSeg);
  line(x2, y2, x1, y2, VALKOINEN, VirSeg);
  line(x2 - 2, y2 - 1, x1 + 2, y2 - 1, scolor, VirSeg);
}

int Frame::mouseon() { return virtobj::pointer_inside(x1, y1, x2, y2); }

// ---- Button ---------------------------------------------------------------------

void Button::muodosta(int ax, int ay, int lx, int ly, const char* string) {
  x1 = ax;
  y1 = ay;
  x2 = lx;
  y2 = ly;
  copy_text(txt, sizeof txt, string);
  enabl = 1;
  options(7, 8, 0, 200);
}

// del is one byte, so the pressed look lasts 255 ms at most.
void Button::options(unsigned char v, unsigned char sv, unsigned char txtv, unsigned char del) {
  color = v;
  scolor = sv;
  txtcolor = txtv;
  viive = del;
}

void Button::piirra() {
  raised_bevel(x1, y1, x2, y2, color, scolor);
  int tx, ty;
  centred(x1, y1, x2, y2, txt, &tx, &ty);
  if (enabl == 1) {
    draw_text(tx, ty, txt, txtcolor);
  } else {
    // The order matters: the scolor text goes over the VALKOINEN one and leaves a rim at its
    // right.
    draw_text(tx, ty, txt, VALKOINEN);
    draw_text(tx - 1, ty, txt, scolor);
  }
}

// Blocks for viive ms, then piirra brings the normal look back.
void Button::painettu() {
  pressed_bevel(x1, y1, x2, y2, color, scolor);
  int tx, ty;
  centred(x1, y1, x2, y2, txt, &tx, &ty);
  draw_text(tx + 1, ty + 1, txt, scolor);
  draw_text(tx, ty, txt, txtcolor);
  wait_ms(viive);
  piirra();
}

int Button::enabled() { return enabl == 1 ? 1 : 0; }

// Any e but 1 disables. A change is drawn at once, and a call that changes nothing draws nothing.
void Button::setenabled(int e) {
  unsigned char was = enabl;
  enabl = e == 1 ? 1 : 0;
  if (enabl != was) piirra();
}

int Button::mouseon() { return virtobj::pointer_inside(x1, y1, x2, y2); }

// There is no wait for release: if mousebutton still reads 1 at the next poll, that is another
// click.
int Button::click() {
  if (enabl == 0) return 0;
  if (mouseon() == 0) return 0;
  if (mousebutton() != 1) return 0;
  painettu();
  return 1;
}
