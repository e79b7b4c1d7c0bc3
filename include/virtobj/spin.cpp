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
struct Arrow {
  int ax, ay;
  Stroke stroke[5];
  Stroke pressed_centre;
  bool pressed_has_centre;
};

constexpr Arrow kUp = {
    4, 2, {{0, 0, 2, 2}, {0, 0, -2, 2}, {1, 2, 1, 4}, {-1, 2, -1, 4}, {0, 0, 0, 4}}, {1, 1, 0, 4}, true};
constexpr Arrow kDown = {4,
                         6,
                         {{0, 0, 2, -2}, {0, 0, -2, -2}, {1, -2, 1, -4}, {-1, -2, -1, -4}, {0, 0, 0, -4}},
                         {0, 0, 0, 0},
                         false};
constexpr Arrow kLeft = {
    2, 4, {{0, 0, 2, -2}, {0, 0, 2, 2}, {2, -1, 4, -1}, {2, 1, 4, 1}, {0, 0, 4, 0}}, {0, 0, 4, 0}, true};
constexpr Arrow kRight = {6,
                          4,
                          {{0, 0, -2, 2}, {0, 0, -2, -2}, {-2, 1, -4, 1}, {-2, -1, -4, -1}, {0, 0, -4, 0}},
                          {0, 0, -4, 0},
                          true};

void stroke(int ax, int ay, const Stroke& s, int colour) {
  line(ax + s.dx1, ay + s.dy1, ax + s.dx2, ay + s.dy2, colour, VirSeg);
}

template <typename Spin>
void spin_muodosta(Spin& b, int xx, int yy) {
  b.x = xx;
  b.y = yy;
  b.enabl = 1;
  b.options(7, 8, 0, 100);
}

template <typename Spin>
void spin_options(Spin& b, int v, int sv, int tv, int del) {
  b.color = static_cast<unsigned char>(v);
  b.scolor = static_cast<unsigned char>(sv);
  b.txtcolor = static_cast<unsigned char>(tv);
  b.viive = del;
}

template <typename Spin>
void spin_piirra(Spin& b, const Arrow& a) {
  raised_bevel(b.x, b.y, b.x + 8, b.y + 8, b.color, b.scolor);
  int nuoliv = b.enabl == 1 ? b.txtcolor : b.scolor;
  int ax = b.x + a.ax, ay = b.y + a.ay;
  for (const Stroke& s : a.stroke) stroke(ax, ay, s, nuoliv);
}

template <typename Spin>
void spin_painettu(Spin& b, const Arrow& a) {
  pressed_bevel(b.x, b.y, b.x + 8, b.y + 8, b.color, b.scolor);
  int ax = b.x + a.ax, ay = b.y + a.ay;
  for (int i = 0; i < 4; ++i) stroke(ax, ay, a.stroke[i], b.scolor);
  if (a.pressed_has_centre) stroke(ax, ay, a.pressed_centre, b.scolor);
  wait_ms(b.viive);
  b.piirra();
}

template <typename Spin>
void spin_setenabled(Spin& b, int e) {
  unsigned char was = b.enabl;
  b.enabl = e == 1 ? 1 : 0;
  if (b.enabl != was) b.piirra();
}

template <typename Spin>
int spin_mouseon(const Spin& b) {
  int px = mousex(), py = mousey();
  return (b.x < px && px < b.x + 8 && b.y < py && py < b.y + 8) ? 1 : 0;
}

template <typename Spin>
int spin_click(Spin& b) {
  if (b.enabl == 0) return 0;
  if (b.mouseon() == 0) return 0;
  if (mousebutton() != 1) return 0;
  b.painettu();
  return 1;
}

}  // namespace

#define KVOR_SPIN_OPERATIONS(Name, arrow)                                                     \
  void Name::muodosta(int xx, int yy) { spin_muodosta(*this, xx, yy); }                       \
  void Name::options(int v, int sv, int tv, int del) { spin_options(*this, v, sv, tv, del); } \
  void Name::piirra() { spin_piirra(*this, arrow); }                                          \
  void Name::painettu() { spin_painettu(*this, arrow); }                                      \
  int Name::enabled() { return enabl == 1 ? 1 : 0; }                                          \
  void Name::setenabled(int e) { spin_setenabled(*this, e); }                                 \
  int Name::mouseon() { return spin_mouseon(*this); }                                         \
  int Name::click() { return spin_click(*this); }

KVOR_SPIN_OPERATIONS(SpinUp, kUp)
KVOR_SPIN_OPERATIONS(SpinDown, kDown)
KVOR_SPIN_OPERATIONS(SpinLeft, kLeft)
KVOR_SPIN_OPERATIONS(SpinRight, kRight)
#undef KVOR_SPIN_OPERATIONS
