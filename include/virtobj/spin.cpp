// The four spin buttons: one design, four arrows.
#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

using namespace virtobj;

namespace {

// One stroke of an arrow, from (ax + dx1, ay + dy1) to (ax + dx2, ay + dy2).
struct Stroke {
  int dx1, dy1, dx2, dy2;
};

// An arrow: the anchor's offset in the box, the five strokes of the normal look, and
// the fifth stroke of the pressed look (absent for SpinDown, as the original drew it).
struct ArrowShape {
  int ax, ay;
  Stroke stroke[5];
  Stroke pressed_centre;
  bool pressed_has_centre;
};

// With the box at (100, 50) the anchor is the tip at (104, 52), and the first stroke runs from
// there to (106, 54).
constexpr ArrowShape kUp = {
    4, 2, {{0, 0, 2, 2}, {0, 0, -2, 2}, {1, 2, 1, 4}, {-1, 2, -1, 4}, {0, 0, 0, 4}}, {1, 1, 0, 4}, true};
constexpr ArrowShape kDown = {4,
                              6,
                              {{0, 0, 2, -2}, {0, 0, -2, -2}, {1, -2, 1, -4}, {-1, -2, -1, -4}, {0, 0, 0, -4}},
                              {0, 0, 0, 0},
                              false};
constexpr ArrowShape kLeft = {
    2, 4, {{0, 0, 2, -2}, {0, 0, 2, 2}, {2, -1, 4, -1}, {2, 1, 4, 1}, {0, 0, 4, 0}}, {0, 0, 4, 0}, true};
constexpr ArrowShape kRight = {6,
                               4,
                               {{0, 0, -2, 2}, {0, 0, -2, -2}, {-2, 1, -4, 1}, {-2, -1, -4, -1}, {0, 0, -4, 0}},
                               {0, 0, -4, 0},
                               true};

constexpr const ArrowShape& shape(Arrow a) {
  switch (a) {
    case Arrow::Up: return kUp;
    case Arrow::Down: return kDown;
    case Arrow::Left: return kLeft;
    // Right leaves the switch for the return below, so each path gives a shape. The shapes are
    // constants, so the reference stays valid.
    case Arrow::Right: break;
  }
  return kRight;
}

void stroke(int ax, int ay, const Stroke& s, int colour) {
  line(ax + s.dx1, ay + s.dy1, ax + s.dx2, ay + s.dy2, colour, VirSeg);
}

}  // namespace

template <Arrow A>
void SpinButton<A>::muodosta(int xx, int yy) {
  x = xx;
  y = yy;
  enabl = 1;
  options(7, 8, 0, 100);
}

template <Arrow A>
void SpinButton<A>::options(int v, int sv, int tv, int del) {
  color = static_cast<unsigned char>(v);
  scolor = static_cast<unsigned char>(sv);
  txtcolor = static_cast<unsigned char>(tv);
  viive = del;
}

template <Arrow A>
void SpinButton<A>::piirra() {
  const ArrowShape& a = shape(A);
  // The bevel fills the face, so it has to come before the arrow.
  raised_bevel(x, y, x + 8, y + 8, color, scolor);
  // A disabled button differs only in its arrow, drawn in scolor.
  int nuoliv = enabl == 1 ? txtcolor : scolor;
  int ax = x + a.ax, ay = y + a.ay;
  for (const Stroke& s : a.stroke) stroke(ax, ay, s, nuoliv);
}

// Blocks for viive ms in the pressed look, then piirra restores the normal one.
template <Arrow A>
void SpinButton<A>::painettu() {
  const ArrowShape& a = shape(A);
  pressed_bevel(x, y, x + 8, y + 8, color, scolor);
  int ax = x + a.ax, ay = y + a.ay;
  // The first four strokes are the same in both looks; the fifth comes from pressed_centre where
  // the shape has one.
  for (int i = 0; i < 4; ++i) stroke(ax, ay, a.stroke[i], scolor);
  if (a.pressed_has_centre) stroke(ax, ay, a.pressed_centre, scolor);
  wait_ms(viive);
  piirra();
}

template <Arrow A>
int SpinButton<A>::enabled() {
  return enabl == 1 ? 1 : 0;
}

// The scroll bars call this as they step, so it draws only when the state changes.
template <Arrow A>
void SpinButton<A>::setenabled(int e) {
  unsigned char was = enabl;
  enabl = e == 1 ? 1 : 0;
  if (enabl != was) piirra();
}

// The border does not count: with x = 100, the pointer hits from 101 to 107.
template <Arrow A>
int SpinButton<A>::mouseon() {
  return virtobj::pointer_inside(x, y, x + 8, y + 8);
}

// A disabled button returns 0 before the mouse is read. A 1 comes only after the pressed look is
// over, so the caller acts after the wait.
template <Arrow A>
int SpinButton<A>::click() {
  if (enabl == 0) return 0;
  if (mouseon() == 0) return 0;
  if (mousebutton() != 1) return 0;
  painettu();
  return 1;
}

// The member bodies are in this source file, so other files can link only to the arrows
// instantiated here. A new arrow needs a line here, a shape and a case in the switch.
template class SpinButton<Arrow::Up>;
template class SpinButton<Arrow::Down>;
template class SpinButton<Arrow::Left>;
template class SpinButton<Arrow::Right>;
