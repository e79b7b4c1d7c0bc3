// The widget toolkit: bevelled 3-D widgets drawn on VirSeg and polled by the calling screen.
#pragma once

#include "virtual/font.h"

// The surface every widget draws on: the frame buffer while a screen composes,
// the screen (0xA000) while it polls.
extern unsigned int VirSeg;
// The highlight colour of every bevel and of disabled text.
extern int VALKOINEN;
// The toolkit font.
extern FONT sysfont;

// The toolkit's globals back to their start values; the font's data is freed.
void reset_toolkit();

// VirSeg = seg; loads the font polku into sysfont and returns loadfont's result.
// The game's start-up is also named setsystem (no arguments); it calls this one.
int setsystem(const char* polku, unsigned int seg);

// Every widget shares one vocabulary. muodosta sets it up with default colours and
// draws nothing; options stores colours (and viive, the pressed-look time in ms);
// piirra draws it on VirSeg; painettu shows the pressed look for viive ms, then the
// normal one; setenabled and setvalue redraw only when they change something;
// mouseon is 1 while the pointer is strictly inside the outline; click polls: 1 while
// the left button is down over the enabled widget, so a held button repeats once per
// viive. Labels longer than their arrays are cut to fit.

// A raised panel with a sunken inner field syvennys pixels in from the outline.
class Form {
 public:
  int x1, y1, x2, y2;
  unsigned char color, scolor, syvennys;

  void muodosta(int x, int y, int xx, int yy);
  void options(unsigned char c, unsigned char sc, unsigned char s);
  void piirra();
};

// An etched frame with a title in its top edge; never filled.
class Frame {
 public:
  int x1, x2, y1, y2;
  unsigned char color, scolor, txtcolor;
  unsigned char txt[50];

  void muodosta(int ax, int ay, int lx, int ly, const char* otsikko);
  void options(int v, int sv, int tv);
  void piirra();
  int mouseon();
};

// A push button with a centred label; engraved while disabled.
class Button {
 public:
  int x1, y1, x2, y2;
  unsigned char enabl;
  unsigned char color, scolor, txtcolor;
  unsigned char viive;
  unsigned char txt[50];

  void muodosta(int ax, int ay, int lx, int ly, const char* string);
  void options(unsigned char v, unsigned char sv, unsigned char txtv, unsigned char del);
  void piirra();
  void painettu();
  int enabled();
  void setenabled(int e);
  int mouseon();
  int click();
};

// A 9 x 9 check box with its label to the right; set when arvo is exactly 1.
class Check {
 public:
  int x1, y1, x2, y2;
  int arvo;
  unsigned char enabl;
  unsigned char txt[50];
  unsigned char color, scolor, txtcolor;
  int viive;

  void muodosta(int ax, int ay, int a, const char* string);
  void options(int v, int sv, int txtv, int del);
  void piirra();
  void painettu();
  int value();
  void setvalue(int a);
  int enabled();
  void setenabled(int e);
  int mouseon();
  int click();
};

// The four 9 x 9 arrow buttons, one design with four arrows. The box covers x ... x + 8
// and y ... y + 8; a held button repeats once per viive.
enum class Arrow { Up, Down, Left, Right };

template <Arrow A>
class SpinButton {
 public:
  int x, y;
  unsigned char enabl;
  unsigned char color, scolor, txtcolor;
  int viive;

  void muodosta(int xx, int yy);
  void options(int v, int sv, int tv, int del);
  void piirra();
  void painettu();
  int enabled();
  void setenabled(int e);
  int mouseon();
  int click();
};

using SpinUp = SpinButton<Arrow::Up>;
using SpinDown = SpinButton<Arrow::Down>;
using SpinLeft = SpinButton<Arrow::Left>;
using SpinRight = SpinButton<Arrow::Right>;
extern template class SpinButton<Arrow::Up>;
extern template class SpinButton<Arrow::Down>;
extern template class SpinButton<Arrow::Left>;
extern template class SpinButton<Arrow::Right>;

// A text field whose text is replaced in place; raised (koholla 1) or sunken.
class InfoBox {
 public:
  int x1, x2, y1, y2;
  int prevlen;  // width of the text drawn last
  int color, scolor, txtcolor;
  int koholla;
  unsigned char prevtxt[100];  // the text drawn last

  // Sets the geometry and forgets the text drawn before; draws nothing.
  void muodosta(int ax, int ay, int lx, int ly, int koh);
  void options(int v, int sv, int tv);
  // The box without its text.
  void piirra();
  // Erases the old text and draws str, unless str is what the box shows already.
  void txt(const char* str);
  int mouseon();
  // 1 while the left button is down inside; no pressed look.
  int click();
};

// A titled window frame with a sunken title bar and a sunken client area korotus
// pixels below it. No hit test.
class Window {
 public:
  int x1, x2, y1, y2;
  int leveys;   // x2 - x1, kept for location
  int korotus;  // gap between the title bar and the client area
  unsigned char otsikko[80];
  unsigned char color, scolor, txtcolor;  // txtcolor is recorded, never drawn with
  unsigned char hcolor, htxtcolor;        // title bar and title

  void muodosta(int x, int y, int xx, int yy, const char* o);
  void options(int v, int sv, int tv, int ov, int otv, int k);
  // Moves the window to (ax, ay); it comes out as high as it is wide.
  void location(int ax, int ay);
  int x();
  int y();
  void piirra();
};

// A one-line text entry field, 9 pixels high, with its own keyboard loop.
class TextBox {
 public:
  int x1, y1, x2, y2;
  unsigned char teksti[256];
  unsigned char enabl;
  unsigned char color, scolor, txtcolor;
  unsigned char viive;    // recorded only: the field's timing is fixed
  unsigned char maxchar;  // longest text inputtext builds

  void muodosta(int ax, int ay, int lx, const char* txt);
  void options(int v, int sv, int tv, int del);
  // The sunken field with as much of the text's head as fits.
  void piirra();
  // The raised, empty editing look.
  void painettu();
  int enabled();
  // Any non-zero e enables; the field is redrawn even without a change.
  void setenabled(int e);
  int mouseon();
  // 1 while enabled with the left button down inside; draws nothing. The caller then
  // calls inputtext.
  int click();
  // Edits the end of the text from the keyboard until Enter or Esc, both keeping the
  // edit. Blocks, polling the keyboard. Returns teksti.
  unsigned char* inputtext();
};

// A vertical scroll bar: SpinUp at the top, SpinDown at the bottom, a track between.
class VScroll {
 public:
  int x1, x2, y1, y2;
  int maxarvo, minarvo;
  int change, maxchange;  // step of a button; step of a click on the track
  SpinUp vahenna;
  SpinDown lisaa;
  int arvo;
  unsigned char color, scolor, txtcolor, viive;

  void muodosta(int x, int y, int yy);
  // Does not clamp v and leaves the buttons' enabled states as they are.
  void values(int v, int maxv, int minv, int c, int mc);
  void options(int c, int sc, int tc, int d);
  void piirra();
  // The track and the thumb only.
  void refresh();
  // Inside including the bounds.
  int mouseon();
  // 1 after any action (a step, a page, or a press on the track), else 0.
  int click();
};

// The vertical bar turned by a quarter: SpinLeft at the left, SpinRight at the right.
class HScroll {
 public:
  int x1, x2, y1, y2;
  int arvo;
  int maxarvo, minarvo;
  int change, maxchange;
  SpinLeft vahenna;
  SpinRight lisaa;
  unsigned char color, scolor, txtcolor, viive;

  void muodosta(int x, int y, int xx);
  void values(int v, int maxv, int minv, int c, int mc);
  void options(int c, int sc, int tc, int d);
  void piirra();
  void refresh();
  int mouseon();
  int click();
};

// A modal pop-up list that saves what lies beneath it while it is shown.
class PopUpMenu {
 public:
  static constexpr int kMaxItems = 25;

  int x1, y1, x2, y2;  // nayta computes x2 and y2
  unsigned char item[kMaxItems][25];
  unsigned char items;
  unsigned char* pointer;  // the saved screen area while the menu is shown
  int color, scolor, txtcolor;

  // Copies maara entries (at most 25, each cut to 24 bytes).
  void additems(int maara, const char* const itms[]);
  void options(int c, int sc, int tc);
  void locate(int x, int y);
  void piirra();
  // Shows the menu at (x1, y1), moved to fit the screen, until the left button is
  // down. Returns the entry 1 ... items, 255 for a press outside the menu, 0 for a
  // press inside before the pointer met an entry, -1 when no memory for the saved area.
  int nayta();
};

// A scrolling list of strings with one selected entry and a VScroll on its right.
class ListBox {
 public:
  static constexpr int kMaxItems = 255;

  int x1, y1, x2, y2;  // the scroll bar included
  unsigned char items;
  unsigned char first;  // the entry in the top row
  unsigned char selected;
  VScroll palkki;
  int color, scolor, txtcolor, viive;
  unsigned char item[kMaxItems][25];

  // Copies maara entries (at most 255, each cut to 24 bytes). Called before muodosta.
  void additems(int maara, const char* const itms[]);
  void muodosta(int x, int y, int xx, int yy);
  void options(int c, int sc, int tc);
  void piirra();
  // Strictly inside the list area, left of the scroll bar.
  int mouseon();
  // Scrolling returns 0; a press in the list returns the selected entry plus 1.
  int click();
};

// Shared by the widget sources.
namespace virtobj {

// Waits ms milliseconds on the machine, which keeps input and time flowing meanwhile.
void wait_ms(int ms);
// The height of sysfont's glyph c.
int glyph_height(unsigned char c);
// strwidth of a toolkit string in sysfont.
int text_width(const unsigned char* s);
// putstr of a toolkit string in sysfont on VirSeg.
void draw_text(int x, int y, const unsigned char* s, int color);
// Copies src into dst of `size` bytes, cut to size - 1 bytes and always terminated.
void copy_text(unsigned char* dst, int size, const char* src);
// The longest beginning of s whose summed advances do not exceed room, into out,
// which holds at least as many bytes as s.
void text_head(const unsigned char* s, int room, unsigned char* out);
// 1 while the pointer is strictly inside (x1, y1)-(x2, y2), on none of its edges; 0 otherwise.
int pointer_inside(int x1, int y1, int x2, int y2);
// The raised and pressed bevels over (x1, y1)-(x2, y2), the face filled first.
void raised_bevel(int x1, int y1, int x2, int y2, int color, int scolor);
void pressed_bevel(int x1, int y1, int x2, int y2, int color, int scolor);

}  // namespace virtobj
