// The info box, the window frame and the text box.
#include <cstring>

#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

using namespace virtobj;

namespace {

// Draws the info box, the window frame and the text box with the toolkit's shared font and target.
// InfoBox remembers its last text and width, so txt draws only on a change and clears enough to
// cover the old text. Window only draws, a title bar above a sunken panel. TextBox takes input:
// click merely reports a press, while inputtext holds control in a key loop until an ending key
// and returns the box's own buffer.
constexpr int kEsc = 200;
constexpr int kEnter = 201;
constexpr int kBackspace = 202;
// Waited after each handled key, which limits a held key to eight characters a second.
constexpr int kKeyRepeatMs = 125;

int length(const unsigned char* s) { return static_cast<int>(std::strlen(reinterpret_cast<const char*>(s))); }

}  // namespace

// ---- InfoBox --------------------------------------------------------------------

void InfoBox::muodosta(int ax, int ay, int lx, int ly, int koh) {
  x1 = ax;
  y1 = ay;
  x2 = lx;
  y2 = ly;
  koholla = koh == 1 ? 1 : 0;
  prevlen = 0;
  // Nothing shown yet: the first txt draws whatever it is given (but "").
  prevtxt[0] = 0;
  options(7, 8, 0);
}

void InfoBox::options(int v, int sv, int tv) {
  color = v;
  scolor = sv;
  txtcolor = tv;
}

// Draws the face and edges without the text and leaves prevtxt as it is.
void InfoBox::piirra() {
  fillrect(x1, y1, x2, y2, color, VirSeg);
  // A koholla of 1 puts VALKOINEN on the top and left, which looks raised; 0 swaps the colours.
  int lit = koholla == 1 ? VALKOINEN : scolor;
  int dark = koholla == 1 ? scolor : VALKOINEN;
  line(x2, y1, x2, y2, dark, VirSeg);
  line(x2, y2, x1, y2, dark, VirSeg);
  line(x1, y1, x2 - 1, y1, lit, VirSeg);
  line(x1, y1, x1, y2 - 1, lit, VirSeg);
}

void InfoBox::txt(const char* str) {
  // Cut to what prevtxt holds, so a long text compares equal to itself next time.
  unsigned char s[sizeof prevtxt];
  copy_text(s, sizeof s, str);
  if (std::strcmp(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(prevtxt)) == 0) return;
  int w = text_width(s);
  // The wider of the old and new text is cleared. When a text 60 wide gives way to one 20 wide,
  // the fill still runs to x1 + 64.
  int lx = w > prevlen ? w : prevlen;
  fillrect(x1 + 1, y1 + 1, x1 + lx + 4, y2 - 1, color, VirSeg);
  draw_text(x1 + 3, (y1 + y2) / 2 - glyph_height(s[1]) / 2 + 1, s, txtcolor);
  prevlen = w;
  std::memcpy(prevtxt, s, sizeof prevtxt);
}

int InfoBox::mouseon() { return virtobj::pointer_inside(x1, y1, x2, y2); }

int InfoBox::click() { return (mouseon() == 1 && mousebutton() == 1) ? 1 : 0; }

// ---- Window ---------------------------------------------------------------------

void Window::muodosta(int x, int y, int xx, int yy, const char* o) {
  x1 = x;
  y1 = y;
  x2 = xx;
  y2 = yy;
  // Kept so that location can work out the far corner from a new x1 and y1.
  leveys = xx - x;
  copy_text(otsikko, sizeof otsikko, o);
  options(7, 8, 0, 1, 15, 2);
}

void Window::options(int v, int sv, int tv, int ov, int otv, int k) {
  color = static_cast<unsigned char>(v);
  scolor = static_cast<unsigned char>(sv);
  txtcolor = static_cast<unsigned char>(tv);
  hcolor = static_cast<unsigned char>(ov);
  htxtcolor = static_cast<unsigned char>(otv);
  korotus = k;
}

void Window::location(int ax, int ay) {
  x1 = ax;
  y1 = ay;
  x2 = ax + leveys;
  y2 = ay + leveys;  // the width again, kept as the original moved it
}

int Window::x() { return x1; }
int Window::y() { return y1; }

void Window::piirra() {
  // a is the depth of the title bar and k the gap below it. With a glyph height of 6 and k = 2,
  // the bar ends at y1 + 11 and the panel starts at y1 + 13.
  int a = glyph_height(otsikko[1]) + 5;
  int k = korotus;
  fillrect(x1, y1, x2, y2, color, VirSeg);
  line(x1, y1, x2, y1, VALKOINEN, VirSeg);
  line(x1, y1, x1, y2, VALKOINEN, VirSeg);
  line(x2, y1, x2, y2, scolor, VirSeg);
  line(x2, y2, x1, y2, scolor, VirSeg);

  fillrect(x1 + 3, y1 + 3, x2 - 2, y1 + a, hcolor, VirSeg);
  line(x2 - 2, y1 + 2, x2 - 2, y1 + a, VALKOINEN, VirSeg);
  line(x2 - 2, y1 + a, x1 + 2, y1 + a, VALKOINEN, VirSeg);
  // Drawn after the VALKOINEN lines, so scolor owns the two corners they share.
  line(x1 + 2, y1 + 2, x2 - 2, y1 + 2, scolor, VirSeg);
  line(x1 + 2, y1 + 2, x1 + 2, y1 + a, scolor, VirSeg);

  line(x2 - 2, y1 + a + k, x2 - 2, y2 - 2, VALKOINEN, VirSeg);
  line(x2 - 2, y2 - 2, x1 + 2, y2 - 2, VALKOINEN, VirSeg);
  line(x1 + 2, y1 + a + k, x2 - 2, y1 + a + k, scolor, VirSeg);
  line(x1 + 2, y1 + a + k, x1 + 2, y2 - 2, scolor, VirSeg);

  draw_text(x1 + 5, y1 + glyph_height(otsikko[1]) / 2 + 1, otsikko, htxtcolor);
}

// ---- TextBox --------------------------------------------------------------------

void TextBox::muodosta(int ax, int ay, int lx, const char* txt) {
  x1 = ax;
  y1 = ay;
  x2 = lx;
  y2 = ay + 8;
  enabl = 1;
  // inputtext also stops at the size of teksti, so the smaller limit holds.
  maxchar = 255;
  copy_text(teksti, sizeof teksti, txt);
  options(7, 8, 0, 75);
}

void TextBox::options(int v, int sv, int tv, int del) {
  color = static_cast<unsigned char>(v);
  scolor = static_cast<unsigned char>(sv);
  txtcolor = static_cast<unsigned char>(tv);
  viive = static_cast<unsigned char>(del);
}

void TextBox::piirra() {
  pressed_bevel(x1, y1, x2, y2, color, scolor);
  // At rest the start of a long text is shown; inputtext shows its end instead.
  int room = x2 - x1 - 3;
  unsigned char shown[sizeof teksti];
  if (text_width(teksti) < room) {
    std::memcpy(shown, teksti, sizeof teksti);
  } else {
    text_head(teksti, room, shown);
  }
  draw_text(x1 + 2, y1 + 2, shown, txtcolor);
}

// The box is sunken at rest, so its active look is the raised one. The fill wipes the text, which
// inputtext then draws again.
void TextBox::painettu() { raised_bevel(x1, y1, x2, y2, color, scolor); }

int TextBox::enabled() { return enabl == 1 ? 1 : 0; }

// Any nonzero e enables, and the box is redrawn even when nothing changes.
void TextBox::setenabled(int e) {
  enabl = e != 0 ? 1 : 0;
  piirra();
}

int TextBox::mouseon() { return virtobj::pointer_inside(x1, y1, x2, y2); }

int TextBox::click() { return (enabl != 0 && mouseon() == 1 && mousebutton() == 1) ? 1 : 0; }

namespace {

// The end of the text that fits the field: all of it, or the last m bytes for the
// largest m that leaves 5 pixels. When not one byte fits, nothing is shown.
const unsigned char* visible_tail(const TextBox& b) {
  int n = length(b.teksti);
  int room = b.x2 - b.x1;
  if (text_width(b.teksti) + 6 < room) return b.teksti;
  // If each byte takes 6 pixels, a field 40 wide shows the last 5 of 10 bytes: 30 + 5 is below 40,
  // 36 + 5 is not.
  for (int m = n - 1; m > 0; --m)
    if (text_width(b.teksti + n - m) + 5 < room) return b.teksti + n - m;
  return b.teksti + n;
}

}  // namespace

// Both ending keys keep what was typed. The result points at teksti itself, so later input changes
// it.
unsigned char* TextBox::inputtext() {
  painettu();
  draw_text(x1 + 2, y1 + 2, visible_tail(*this), txtcolor);
  for (;;) {
    while (keyavail() != 1) {
    }
    int c = ascii();
    // A zero byte would end the string early, so it is skipped.
    if (c == 0) continue;
    if (c == kEsc || c == kEnter) break;
    int n = length(teksti);
    if (c == kBackspace && n > 0) teksti[--n] = 0;
    fillrect(x1 + 1, y1 + 1, x2, y2, color, VirSeg);
    // Control codes start at 200 and stay out of the text. n is at most sizeof teksti - 2 here, so
    // the new byte and its zero both fit.
    if (c < 200 && n < maxchar && n < int(sizeof teksti) - 1) {
      teksti[n] = static_cast<unsigned char>(c);
      teksti[n + 1] = 0;
    }
    const unsigned char* tail = visible_tail(*this);
    draw_text(x1 + 2, y1 + 2, tail, txtcolor);
    int t = text_width(tail);
    // The cursor is a short line under the text, in the 5 pixels that visible_tail leaves free.
    // With an empty text, glyph 0 gives the height.
    int cy = y1 + glyph_height(teksti[0]) + 1;
    line(x1 + t + 2, cy, x1 + t + 5, cy, txtcolor, VirSeg);
    wait_ms(kKeyRepeatMs);
  }
  // Wipes the cursor and goes back to the sunken look.
  piirra();
  return teksti;
}
