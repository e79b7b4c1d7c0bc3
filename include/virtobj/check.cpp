// The check box.
#include "virtobj/virtobj.h"
#include "virtual/graphics.h"
#include "virtual/input.h"

using namespace virtobj;

// Runs a check box with its label at the right, drawn from a value and an enabled flag. muodosta
// comes first and sets default colours, which a later options call replaces. The box is polled
// through click: a press on an enabled box flips the value, which redraws it, then shows the
// pressed look for viive ms and returns 1.
void Check::muodosta(int ax, int ay, int a, const char* string) {
  x1 = ax;
  y1 = ay;
  x2 = ax + 8;
  y2 = ay + 8;
  arvo = a;  // kept as given: anything but 1 shows clear and reads 0
  enabl = 1;
  copy_text(txt, sizeof txt, string);
  options(7, 8, 0, 200);
}

void Check::options(int v, int sv, int txtv, int del) {
  color = static_cast<unsigned char>(v);
  scolor = static_cast<unsigned char>(sv);
  txtcolor = static_cast<unsigned char>(txtv);
  viive = del;
}

void Check::piirra() {
  raised_bevel(x1, y1, x2, y2, color, scolor);
  if (arvo == 1) {
    if (enabl == 0) {
      // The VALKOINEN cross lies one pixel to the right and goes first, so that the txtcolor cross
      // covers it and leaves a rim.
      line(x1 + 3, y1 + 2, x2 - 1, y2 - 2, VALKOINEN, VirSeg);
      line(x2 - 1, y1 + 2, x1 + 3, y2 - 2, VALKOINEN, VirSeg);
    }
    line(x1 + 2, y1 + 2, x2 - 2, y2 - 2, txtcolor, VirSeg);
    line(x2 - 2, y1 + 2, x1 + 2, y2 - 2, txtcolor, VirSeg);
  }
  int ty = (y1 + y2) / 2 - glyph_height(txt[1]) / 2 + 1;
  if (enabl == 1) {
    draw_text(x2 + 2, ty, txt, txtcolor);
  } else {
    draw_text(x2 + 3, ty, txt, VALKOINEN);
    draw_text(x2 + 2, ty, txt, txtcolor);
  }
}

void Check::painettu() {
  pressed_bevel(x1, y1, x2, y2, color, scolor);
  if (arvo == 1) {
    line(x1 + 2, y1 + 2, x2 - 2, y2 - 2, txtcolor, VirSeg);
    line(x2 - 2, y1 + 2, x1 + 2, y2 - 2, txtcolor, VirSeg);
  }
  wait_ms(viive);
  piirra();
}

int Check::value() { return arvo == 1 ? 1 : 0; }

void Check::setvalue(int a) {
  int was = arvo;
  arvo = a == 1 ? 1 : 0;
  if (arvo != was) piirra();
}

int Check::enabled() { return enabl == 1 ? 1 : 0; }

void Check::setenabled(int e) {
  unsigned char was = enabl;
  enabl = e == 1 ? 1 : 0;
  if (enabl != was) piirra();
}

int Check::mouseon() { return virtobj::pointer_inside(x1, y1, x2, y2); }

int Check::click() {
  if (enabl == 0 || mouseon() == 0 || mousebutton() != 1) return 0;
  // Works from value(), so a box made with 5 reads 0 and its first click sets 1.
  setvalue(value() == 1 ? 0 : 1);
  painettu();
  return 1;
}
