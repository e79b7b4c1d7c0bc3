// The additional settings screen: projectiles in flight, their range, rebounds, own hits, mines and bushes.
#include "setup/lisaasetukset.h"

#include <cstdio>

#include "setup/asetukset.h"
#include "setup/widgets.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

void drawammo(char (&txt)[20]) {
  fillrect(186, 27, 202, 36, 27, VirSeg);
  std::snprintf(txt, sizeof txt, "%d", Maxammo);
  putstr(&sysfont, 190, 29, txt, 15, VirSeg);
}

// Two columns left of the ammunition number, so four digits fit.
void drawrange(char (&txt)[20]) {
  fillrect(186, 42, 202, 51, 27, VirSeg);
  std::snprintf(txt, sizeof txt, "%d", Maxrange);
  putstr(&sysfont, 188, 44, txt, 15, VirSeg);
}

using setup::check;
using setup::spin;

}  // namespace

void lisaasetukset() {
  Button poistu;
  SpinLeft ammoDn, rangeDn;
  SpinRight ammoUp, rangeUp;
  Check kimmotus, suicide, mine, bushes;
  char txt[20];

  VALKOINEN = 145;
  VirSeg = virseg;  // the opening's setenabled calls draw, off the screen
  setup::button(poistu, 183, 167, 223, 177, "Poistu");
  spin(ammoUp, 213, 27);
  spin(ammoDn, 203, 27);
  if (Maxammo == 1) ammoDn.setenabled(0);
  if (Maxammo == 50) ammoUp.setenabled(0);

  // The range ends are tested with "at or beyond", so a range off the steps of ten
  // (a damaged configuration) still stops there; the original compared for equality
  // and let such a value run on.
  spin(rangeUp, 213, 42);
  spin(rangeDn, 203, 42);
  if (Maxrange <= 50) rangeDn.setenabled(0);
  if (Maxrange >= 1000) rangeUp.setenabled(0);

  check(kimmotus, 100, 60, Kimmotus, "Kimpoavat ammukset");
  check(suicide, 100, 70, Suicide, "Omat luodit tappavat");
  check(mine, 100, 80, Usemine, "Miinat k\x84yt\x94ss\x84");
  check(bushes, 100, 90, Usebush, "Pensaat k\x84yt\x94ss\x84");

  VirSeg = virseg;
  drawasetukset();
  poistu.piirra();
  ammoUp.piirra();
  ammoDn.piirra();
  putstr(&sysfont, 100, 29, "Max ammuksia lennossa", 169, VirSeg);
  drawammo(txt);
  rangeUp.piirra();
  rangeDn.piirra();
  putstr(&sysfont, 100, 44, "Ammuksia lentomatka", 169, VirSeg);
  drawrange(txt);
  kimmotus.piirra();
  suicide.piirra();
  mine.piirra();
  bushes.piirra();

  draw(virseg);
  VirSeg = SCREEN;
  mouseon();

  for (;;) {
    if (poistu.click() || key[1] != 0) break;

    if (ammoDn.click() && Maxammo > 1) {
      Maxammo = uint8_t(Maxammo - 1);
      if (Maxammo == 1) ammoDn.setenabled(0);
      ammoUp.setenabled(1);
      drawammo(txt);
    }
    if (ammoUp.click() && Maxammo < 50) {
      Maxammo = uint8_t(Maxammo + 1);
      if (Maxammo == 50) ammoUp.setenabled(0);
      ammoDn.setenabled(1);
      drawammo(txt);
    }
    // No range test of its own: the disabled state stops the value.
    if (rangeDn.click()) {
      Maxrange = int16_t(Maxrange - 10);
      if (Maxrange <= 50) rangeDn.setenabled(0);
      rangeUp.setenabled(1);
      drawrange(txt);
    }
    if (rangeUp.click()) {
      Maxrange = int16_t(Maxrange + 10);
      if (Maxrange >= 1000) rangeUp.setenabled(0);
      rangeDn.setenabled(1);
      drawrange(txt);
    }

    if (kimmotus.click()) Kimmotus = uint8_t(kimmotus.value());
    if (suicide.click()) Suicide = uint8_t(suicide.value());
    if (mine.click()) Usemine = uint8_t(mine.value());
    if (bushes.click()) Usebush = uint8_t(bushes.value());
  }
  mouseoff();
}
