// The scroll bars, the pop-up menu and the list box.
#include <cstddef>
#include <new>

#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

using namespace virtobj;

namespace {

// Runs two scroll bars, a pop-up menu and a list box. The bars share templates for their values,
// colours and steps; click tries the end buttons first and then the track, and refresh redraws the
// track after a move. ListBox has a bar of its own, palkki, whose arvo becomes the first row
// shown. Its entries must be added before muodosta, which takes the bar's range from their count.
// PopUpMenu::nayta is not polled: it saves the screen under the menu, loops until a press and puts
// the screen back.
constexpr int kTrack = 7;  // the track is always this palette index, whatever color is

// Where the thumb starts between lo and hi. With maxarvo 0 the fraction counts as 0:
// the original divided by zero there.
float thumb(int arvo, int maxarvo, int lo, int hi) {
  // The casts matter, as a whole-number division would give 0 for arvo below maxarvo. For 5 of 10
  // between 19 and 86 the result is 0.5 * 67 + 19 = 52.5.
  float part = maxarvo == 0 ? 0.0f : static_cast<float>(arvo) / static_cast<float>(maxarvo);
  return part * static_cast<float>(hi - lo) + static_cast<float>(lo);
}

// The steps shared by both bars: back towards minarvo, forward towards maxarvo, with
// the buttons disabled at the ends and the other one enabled again.
template <typename Bar>
void step_back(Bar& b, int by) {
  // The callers check that arvo is above minarvo. From 3, a step of 10 with minarvo 0 stops at 0
  // and turns vahenna off; lisaa comes back on because there is now room forward.
  b.arvo -= by;
  if (b.arvo < b.minarvo) b.arvo = b.minarvo;
  if (b.arvo == b.minarvo) b.vahenna.setenabled(0);
  if (b.lisaa.enabled() == 0) b.lisaa.setenabled(1);
}

template <typename Bar>
void step_forward(Bar& b, int by) {
  // The mirror of step_back: from 95, a step of 10 with maxarvo 100 stops at 100 and turns lisaa
  // off.
  b.arvo += by;
  if (b.arvo > b.maxarvo) b.arvo = b.maxarvo;
  if (b.arvo == b.maxarvo) b.lisaa.setenabled(0);
  if (b.vahenna.enabled() == 0) b.vahenna.setenabled(1);
}

template <typename Bar>
void bar_values(Bar& b, int v, int maxv, int minv, int c, int mc) {
  // Stores v without a range check and draws nothing, so the caller keeps v between minv and maxv.
  b.arvo = v;
  b.maxarvo = maxv;
  b.minarvo = minv;
  // An empty list passes maxv = -1 with minv = 0, and the range becomes 0 to 0.
  if (b.maxarvo < b.minarvo) b.maxarvo = b.minarvo;
  b.change = c;
  b.maxchange = mc;
}

template <typename Bar>
void bar_options(Bar& b, int c, int sc, int tc, int d) {
  b.color = static_cast<unsigned char>(c);
  b.scolor = static_cast<unsigned char>(sc);
  b.txtcolor = static_cast<unsigned char>(tc);
  // Cut to one byte, so d must stay within 0 to 255; 300 would turn into 44.
  b.viive = static_cast<unsigned char>(d);
  b.vahenna.options(b.color, b.scolor, b.txtcolor, b.viive);
  b.lisaa.options(b.color, b.scolor, b.txtcolor, b.viive);
}

// Steps 1 and 2 of a bar's poll: its buttons. 1 when one of them acted.
template <typename Bar>
bool bar_buttons(Bar& b) {
  // click is tested first, so the button shows its press even when arvo has no room left.
  if (b.vahenna.click() == 1 && b.arvo > b.minarvo) {
    step_back(b, b.change);
    b.refresh();
    return true;
  }
  if (b.lisaa.click() == 1 && b.arvo < b.maxarvo) {
    step_forward(b, b.change);
    b.refresh();
    return true;
  }
  return false;
}

// A press on the track at position p along the bar's axis pages towards it.
template <typename Bar>
int bar_track(Bar& b, float p, float kohta) {
  // The thumb covers kohta to kohta + 5. With kohta 52.5, a press at 40 pages back, one at 58
  // pages forward, and one at 55 moves nothing but still returns 1.
  if (p < kohta && b.arvo > b.minarvo) {
    step_back(b, b.maxchange);
  } else if (p > kohta + 5 && b.arvo < b.maxarvo) {
    step_forward(b, b.maxchange);
  }
  b.refresh();
  // Slows the paging while the button is held down.
  wait_ms(b.viive);
  return 1;
}

}  // namespace

// ---- VScroll --------------------------------------------------------------------

void VScroll::muodosta(int x, int y, int yy) {
  x1 = x;
  y1 = y;
  x2 = x + 8;
  y2 = yy;
  vahenna.muodosta(x1, y1);
  lisaa.muodosta(x1, y2 - 8);
  // Comes after the buttons are made, because their muodosta sets colours of its own and options
  // passes the bar's on to them.
  options(7, 8, 0, 175);
  values(0, 1, 0, 1, 1);
}

void VScroll::values(int v, int maxv, int minv, int c, int mc) { bar_values(*this, v, maxv, minv, c, mc); }

void VScroll::options(int c, int sc, int tc, int d) { bar_options(*this, c, sc, tc, d); }

namespace {

// The track's edges and the thumb, drawn after the fill by piirra and refresh.
void track_lines(const VScroll& b) {
  int x1 = b.x1, x2 = b.x2, y1 = b.y1, y2 = b.y2, scolor = b.scolor;
  line(x1, y1 + 9, x1, y2 - 9, scolor, VirSeg);
  line(x2, y1 + 9, x2, y2 - 9, VALKOINEN, VirSeg);
  // The thumb starts at y2 - 14 at the latest, so its last row is y2 - 9, just above lisaa at y2 -
  // 8. At maxarvo the end is used directly, which also covers a range of 0 to 0.
  int kohta = b.arvo == b.maxarvo ? y2 - 14 : static_cast<int>(thumb(b.arvo, b.maxarvo, y1 + 9, y2 - 14));
  line(x1, kohta, x2, kohta, VALKOINEN, VirSeg);
  line(x1, kohta, x1, kohta + 5, VALKOINEN, VirSeg);
  line(x2, kohta, x2, kohta + 5, scolor, VirSeg);
  line(x2, kohta + 5, x1, kohta + 5, scolor, VirSeg);
}

}  // namespace

void VScroll::piirra() {
  fillrect(x1, y1, x2 + 1, y2, kTrack, VirSeg);
  vahenna.piirra();
  lisaa.piirra();
  track_lines(*this);
}

// Fills only between the end buttons, which redraw themselves when pressed, enabled or disabled.
void VScroll::refresh() {
  fillrect(x1, y1 + 9, x2 + 1, y2 - 8, kTrack, VirSeg);
  track_lines(*this);
}

// The border counts as inside here, unlike in pointer_inside.
int VScroll::mouseon() {
  int x = mousex(), y = mousey();
  return (x1 <= x && x <= x2 && y1 <= y && y <= y2) ? 1 : 0;
}

int VScroll::click() {
  if (bar_buttons(*this)) return 1;
  int x = mousex(), y = mousey();
  if (!(x1 <= x && x <= x2 && y1 + 9 <= y && y <= y2 - 9)) return 0;
  // Any nonzero button state pages, while the end buttons need a 1.
  if (mousebutton() == 0) return 0;
  return bar_track(*this, static_cast<float>(y), thumb(arvo, maxarvo, y1 + 9, y2 - 14));
}

// ---- HScroll --------------------------------------------------------------------

void HScroll::muodosta(int x, int y, int xx) {
  x1 = x;
  y1 = y;
  x2 = xx;
  y2 = y + 8;
  vahenna.muodosta(x1, y1);
  lisaa.muodosta(x2 - 8, y1);
  options(7, 8, 0, 175);
  values(0, 1, 0, 1, 1);
}

void HScroll::values(int v, int maxv, int minv, int c, int mc) { bar_values(*this, v, maxv, minv, c, mc); }

void HScroll::options(int c, int sc, int tc, int d) { bar_options(*this, c, sc, tc, d); }

namespace {

void track_lines(const HScroll& b) {
  int x1 = b.x1, x2 = b.x2, y1 = b.y1, y2 = b.y2, scolor = b.scolor;
  line(x1 + 9, y1, x2 - 9, y1, scolor, VirSeg);
  line(x1 + 9, y2, x2 - 9, y2, VALKOINEN, VirSeg);
  // The vertical thumb turned on its side: with x2 = 100 it starts at 86 at the far end and stops
  // at 91, beside lisaa at 92.
  int kohta = b.arvo == b.maxarvo ? x2 - 14 : static_cast<int>(thumb(b.arvo, b.maxarvo, x1 + 9, x2 - 14));
  line(kohta, y1, kohta, y2, VALKOINEN, VirSeg);
  line(kohta, y1, kohta + 5, y1, VALKOINEN, VirSeg);
  line(kohta, y2, kohta + 5, y2, scolor, VirSeg);
  line(kohta + 5, y2, kohta + 5, y1, scolor, VirSeg);
}

}  // namespace

void HScroll::piirra() {
  fillrect(x1, y1, x2, y2 + 1, kTrack, VirSeg);
  vahenna.piirra();
  lisaa.piirra();
  track_lines(*this);
}

void HScroll::refresh() {
  fillrect(x1 + 9, y1, x2 - 8, y2, kTrack, VirSeg);
  track_lines(*this);
}

int HScroll::mouseon() {
  int x = mousex(), y = mousey();
  return (x1 <= x && x <= x2 && y1 <= y && y <= y2) ? 1 : 0;
}

int HScroll::click() {
  // A press that an end button took ends the poll, as in the vertical bar.
  if (bar_buttons(*this)) return 1;
  int x = mousex(), y = mousey();
  if (!(x1 + 9 <= x && x <= x2 - 9 && y1 <= y && y <= y2)) return 0;
  if (mousebutton() == 0) return 0;
  return bar_track(*this, static_cast<float>(x), thumb(arvo, maxarvo, x1 + 9, x2 - 14));
}

// ---- PopUpMenu ------------------------------------------------------------------

namespace {

// Copies at most `room` entries, each cut to 24 bytes; returns how many were taken.
int copy_items(unsigned char (*item)[25], int room, int maara, const char* const itms[]) {
  // A negative maara counts as 0 and one above room is cut to it. itms must hold at least n
  // pointers.
  int n = maara < 0 ? 0 : (maara > room ? room : maara);
  for (int i = 0; i < n; ++i) copy_text(item[i], 25, itms[i]);
  return n;
}

}  // namespace

void PopUpMenu::additems(int maara, const char* const itms[]) {
  // Replaces the old entries, since copying starts at index 0.
  items = static_cast<unsigned char>(copy_items(item, kMaxItems, maara, itms));
}

void PopUpMenu::options(int c, int sc, int tc) {
  color = c;
  scolor = sc;
  txtcolor = tc;
}

void PopUpMenu::locate(int x, int y) {
  x1 = x;
  y1 = y;
}

// Needs x2 and y2, which nayta works out from the entries.
void PopUpMenu::piirra() {
  fillrect(x1, y1, x2, y2, color, VirSeg);
  line(x1, y1, x2, y1, VALKOINEN, VirSeg);
  line(x1, y1, x1, y2, VALKOINEN, VirSeg);
  line(x2, y1, x2, y2, scolor, VirSeg);
  line(x1, y2, x2, y2, scolor, VirSeg);
  int y = y1 + 2;
  for (int i = 0; i < items; ++i) {
    draw_text(x1 + 3, y, item[i], txtcolor);
    y += glyph_height(item[i][0]) + 2;
  }
}

// Returns the chosen entry counted from 1, 255 for a press outside, 0 for one inside before the
// pointer has met a row, and -1 when there is no memory for the saved area.
int PopUpMenu::nayta() {
  // Each row is taken to be as high as the first: 5 entries of height 6 give 5 * 8 + 1 = 41.
  int korkeus = items * (glyph_height(item[0][0]) + 2) + 1;
  int levein = 0;
  for (int i = 0; i < items; ++i)
    if (text_width(item[i]) > levein) levein = text_width(item[i]);
  x2 = x1 + levein + 5;
  y2 = y1 + korkeus;
  // Moves the menu back onto the 320 by 200 screen. With x1 = 290 and levein 60, x2 would be 355,
  // so x1 becomes 254 and x2 319. The new place stays until the next locate.
  if (x2 > 319) {
    x1 = 314 - levein;
    x2 = x1 + levein + 5;
  }
  if (y2 > 199) {
    y1 = 199 - korkeus;
    y2 = y1 + korkeus;
  }

  // The full size, not clipsize's 16-bit product, which a huge font could wrap below
  // what getclip stores.
  pointer = new (std::nothrow) unsigned char[std::size_t(x2 - x1 + 1) * std::size_t(y2 - y1 + 1)];
  if (pointer == nullptr) return -1;
  // The saved area goes with the menu even when the window closes meanwhile.
  struct Release {
    // A reference to the member, so that it is null after the release and not left dangling.
    unsigned char*& p;
    ~Release() {
      delete[] p;
      p = nullptr;
    }
  } release{pointer};
  // Must come before piirra, or the menu itself would be saved.
  getclip(x1, y1, x2, y2, pointer, VirSeg);

  piirra();
  int kohdalla = 0, oldkohdalla = 0, valittu = 0;
  for (;;) {
    int x = mousex(), y = mousey();
    int b = mousebutton();
    int row = y1 + 2;
    if (x1 < x && x < x2 && y1 < y && y < y2) {
      for (int i = 0; i < items; ++i) {
        int h = glyph_height(item[i][0]);
        // Between two rows no test matches and kohdalla keeps its last value, so the highlight
        // stays.
        if (row < y && y < row + h) kohdalla = i + 1;
        row += h + 2;
      }
    } else {
      kohdalla = 255;
    }
    // Redraws only when the pointer changes rows; piirra wipes the old highlight first.
    if (kohdalla != oldkohdalla) {
      oldkohdalla = kohdalla;
      piirra();
      if (kohdalla >= 1 && kohdalla <= items) {
        int r = y1 + 2;
        for (int i = 0; i < kohdalla - 1; ++i) r += glyph_height(item[i][0]) + 2;
        draw_text(x1 + 4, r, item[kohdalla - 1], VALKOINEN);
        draw_text(x1 + 3, r, item[kohdalla - 1], scolor);
      }
    }
    // Callers should enter with the button up, as one already down chooses in the first pass.
    if (b == 1) {
      valittu = kohdalla;
      break;
    }
  }
  // Runs while the buffer still exists; release frees it on return.
  putclip(x1, y1, x2 - x1, y2 - y1, pointer, VirSeg);
  return valittu;
}

// ---- ListBox --------------------------------------------------------------------

void ListBox::additems(int maara, const char* const itms[]) {
  items = static_cast<unsigned char>(copy_items(item, kMaxItems, maara, itms));
}

void ListBox::muodosta(int x, int y, int xx, int yy) {
  x1 = x;
  y1 = y;
  x2 = xx;
  y2 = yy;
  // Set before options, which hands it on to the bar.
  viive = 175;
  options(7, 8, 0);
  // Must come before values, as it sets a range of its own, 0 to 1.
  palkki.muodosta(x2 - 8, y1, y2);
  // With fewer than two entries maxarvo is 0, which the bar's thumb copes with.
  palkki.values(0, items - 1, 0, 1, 10);
  selected = 0;
  first = 0;
}

void ListBox::options(int c, int sc, int tc) {
  color = c;
  scolor = sc;
  txtcolor = tc;
  palkki.options(c, sc, tc, viive);
}

void ListBox::piirra() {
  fillrect(x1, y1, x2, y2, color, VirSeg);
  // The fill above covers the bar's place too, so the whole bar is drawn again.
  palkki.piirra();
  line(x1, y1, x2 - 10, y1, scolor, VirSeg);
  line(x1, y1, x1, y2, scolor, VirSeg);
  line(x2 - 10, y1, x2 - 10, y2, VALKOINEN, VirSeg);
  line(x1, y2, x2 - 10, y2, VALKOINEN, VirSeg);
  // The text starts at x1 + 2, so this room ends at the list's right edge, x2 - 10.
  int room = x2 - x1 - 12;
  int y = y1 + 2;
  // The count is tested first, so the walk never reads past the last entry.
  for (int i = first; i < items && y + glyph_height(item[i][0]) < y2 - 1;) {
    unsigned char shown[25];
    text_head(item[i], room, shown);
    if (i == selected) {
      draw_text(x1 + 3, y, shown, VALKOINEN);
      draw_text(x1 + 2, y, shown, scolor);
    } else {
      draw_text(x1 + 2, y, shown, txtcolor);
    }
    ++i;
    if (i < items) y += glyph_height(item[i][0]) + 2;
  }
}

// Stops short of the bar, so a press there does not choose a row.
int ListBox::mouseon() { return virtobj::pointer_inside(x1, y1, x2 - 11, y2); }

int ListBox::click() {
  // The bar goes first, and scrolling returns 0 because it selects nothing.
  if (palkki.click() == 1) {
    first = static_cast<unsigned char>(palkki.arvo);
    piirra();
    return 0;
  }
  if (mouseon() == 0 || mousebutton() == 0) return 0;
  int py = mousey();
  int y = y1 + 2;
  // The same walk as in piirra. The two must change together, or a press would choose another row
  // than the one drawn under it.
  for (int i = first; i < items && y + glyph_height(item[i][0]) < y2 - 1;) {
    if (y < py && py < y + glyph_height(item[i][0])) {
      selected = static_cast<unsigned char>(i);
      piirra();
      wait_ms(viive);
      break;
    }
    ++i;
    if (i < items) y += glyph_height(item[i][0]) + 2;
  }
  // Counted from 1, which leaves 0 for no press. A press between rows returns the selection as it
  // was.
  return selected + 1;
}
