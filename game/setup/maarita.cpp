// The player setup screen: one player's keys, tank type, energy and weapon; key names.
#include "setup/maarita.h"

#include <cstdio>
#include <cstring>

#include "flow/services.h"
#include "setup/asetukset.h"
#include "setup/widgets.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

constexpr const char* kTyhja = "TYHJ\x8E";

// Key names by scan code 0-88, ten codes a row; every code beyond gives kTyhja.
constexpr const char* kKeyNames[89] = {
    kTyhja,     kTyhja, "1",       "2",    "3",       "4",     "5",    "6",     "7",        "8",
    "9",        "0",    "+",       "`",    "BkSpace", "Tab",   "q",    "w",     "e",        "r",
    "t",        "y",    "u",       "i",    "o",       "p",     "\x86", "^",     "Enter",    "Ctrl",
    "a",        "s",    "d",       "f",    "g",       "h",     "j",    "k",     "l",        "\x94",
    "\x84",     "\xAB", "VShift",  "*",    "z",       "x",     "c",    "v",     "b",        "n",
    "m",        ";",    ":",       "-",    "OShift",  kTyhja,  "Alt",  " ",     "CapsLock", "F1",
    "F2",       "F3",   "F4",      "F5",   "F6",      "F7",    "F8",   "F9",    "F10",      "NumLock",
    "ScrlLock", "Home", "Yl\x94s", "PgUp", kTyhja,    "Vasen", kTyhja, "Oikea", kTyhja,     "End",
    "Alas",     "PgDn", "Ins",     "Del",  kTyhja,    kTyhja,  ">",    "F11",   "F12",
};

// The game's weapon names; the buttons reach 0-2, 3 shows only when already set.
constexpr char kAseet[4][17] = {"Normaali", "Sirpalekranaatti", "Laser", "Suolain"};

struct Maarita {
  int page;
  unsigned char tankpic[3][400];
  char ase[4][17];
  char txt[10];
  Button poistu;
  Frame buttonframe;
  Button Bup, Bdn, Blf, Brg, Btr, Bsh;
  Frame tankframe;
  SpinUp tankUp;
  SpinDown tankDn;
  SpinLeft energyDn;
  SpinRight energyUp;
  SpinLeft aseDn;
  SpinRight aseUp;
};

void keybutton(Maarita& m, Button& b, int x1, int y1, int x2, int y2, int16_t code) {
  std::snprintf(m.txt, sizeof m.txt, "%s", retkey(code));
  setup::button(b, x1, y1, x2, y2, m.txt);
}

// A type beyond the pictures (a damaged configuration) shows no picture.
void drawtank(const Maarita& m) {
  uint8_t t = Tanktype[m.page];
  if (t < 3) viewraw(100, 115, 20, 20, m.tankpic[t], VirSeg);
}

void drawenergy(Maarita& m) {
  fillrect(182, 115, 200, 124, 27, VirSeg);
  std::snprintf(m.txt, sizeof m.txt, "%d", Energia[m.page]);
  putstr(&sysfont, 186, 117, m.txt, 15, VirSeg);
}

// A weapon beyond the names (a damaged configuration) shows an empty field.
void drawweapon(const Maarita& m) {
  fillrect(150, 135, 221, 144, 27, VirSeg);
  uint8_t w = Weapon[m.page];
  if (w < 4) putstr(&sysfont, 154, 137, m.ase[w], 15, VirSeg);
}

// Waits for any key, Esc included, with the mouse ignored, and gives it to the
// function of button b.
void capture(Maarita& m, Button& b, int16_t& setting) {
  int x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
  // No options call: the toolkit's own colours show that the button waits.
  b.muodosta(x1, y1, x2, y2, "Valitse");
  b.piirra();
  while (kavail == 0) {
  }
  setting = lastkey;
  keybutton(m, b, x1, y1, x2, y2, setting);
  b.piirra();
}

void create(Maarita& m) {
  const int p = m.page;
  setup::button(m.poistu, 183, 167, 223, 177, "Poistu");
  setup::frame(m.buttonframe, 97, 35, 223, 105, "N\x84pp\x84imet");
  keybutton(m, m.Bup, 145, 45, 175, 55, up[p]);
  keybutton(m, m.Bdn, 145, 75, 175, 85, dn[p]);
  keybutton(m, m.Blf, 110, 60, 140, 70, lf[p]);
  keybutton(m, m.Brg, 180, 60, 210, 70, rg[p]);
  keybutton(m, m.Btr, 110, 90, 140, 100, tr[p]);
  keybutton(m, m.Bsh, 180, 90, 210, 100, sh[p]);
  setup::frame(m.tankframe, 97, 110, 223, 146, "Tankki");
  setup::spin(m.tankUp, 122, 116, 200);
  setup::spin(m.tankDn, 122, 126, 200);
  setup::spin(m.energyDn, 202, 115);
  setup::spin(m.energyUp, 212, 115);
  setup::spin(m.aseDn, 165, 125);
  setup::spin(m.aseUp, 175, 125);

  // The upper ends are tested with "at or beyond", so a value a damaged
  // configuration or an earlier visit left there cannot be stepped further:
  // the original let energy pass 250 and the indices run past their tables.
  if (Tanktype[p] >= 2) m.tankUp.setenabled(0);
  if (Tanktype[p] == 0) m.tankDn.setenabled(0);
  if (Energia[p] <= 5) m.energyDn.setenabled(0);
  if (Energia[p] >= 250) m.energyUp.setenabled(0);
  if (Weapon[p] >= 2) m.aseUp.setenabled(0);
  if (Weapon[p] == 0) m.aseDn.setenabled(0);
}

void drawscreen(Maarita& m) {
  VirSeg = virseg;
  drawasetukset();
  std::snprintf(m.txt, sizeof m.txt, "Pelaaja %c", char('1' + m.page));  // page is 0-2
  putstr(&sysfont, 100, 22, m.txt, 169, VirSeg);
  m.poistu.piirra();
  m.buttonframe.piirra();
  m.Bup.piirra();
  m.Bdn.piirra();
  m.Blf.piirra();
  m.Brg.piirra();
  m.Btr.piirra();
  m.Bsh.piirra();
  putstr(&sysfont, 145, 38, "Eteen", 15, VirSeg);
  putstr(&sysfont, 145, 68, "Taakse", 15, VirSeg);
  putstr(&sysfont, 110, 53, "Vasen", 15, VirSeg);
  putstr(&sysfont, 180, 53, "Oikea", 15, VirSeg);
  putstr(&sysfont, 110, 83, "Tykki", 15, VirSeg);
  putstr(&sysfont, 180, 83, "Ammu", 15, VirSeg);
  m.tankframe.piirra();
  drawtank(m);
  m.tankUp.piirra();
  m.tankDn.piirra();
  putstr(&sysfont, 150, 117, "Energia", 169, VirSeg);
  drawenergy(m);
  m.energyUp.piirra();
  m.energyDn.piirra();
  putstr(&sysfont, 150, 127, "Ase", 169, VirSeg);
  drawweapon(m);
  m.aseUp.piirra();
  m.aseDn.piirra();
}

}  // namespace

const char* retkey(int k) {
  if (k < 0 || k >= int(sizeof kKeyNames / sizeof kKeyNames[0])) return kTyhja;
  return kKeyNames[k];
}

void maarita(int page) {
  VALKOINEN = 145;
  Maarita m{};
  m.page = page;
  static_assert(sizeof m.ase == sizeof kAseet);
  std::memcpy(m.ase, kAseet, sizeof m.ase);
  for (int p = 0; p < 3; ++p) loadraw("gfx\\asettank.gfx", m.tankpic[p], p * 400L, 400);

  VirSeg = virseg;  // the opening's setenabled calls draw, off the screen
  create(m);
  drawscreen(m);
  draw(virseg);
  VirSeg = SCREEN;
  mouseon();

  const int p = page;
  for (;;) {
    if (key[1] != 0 || m.poistu.click()) break;

    if (m.Bup.click()) capture(m, m.Bup, up[p]);
    if (m.Bdn.click()) capture(m, m.Bdn, dn[p]);
    if (m.Blf.click()) capture(m, m.Blf, lf[p]);
    if (m.Brg.click()) capture(m, m.Brg, rg[p]);
    if (m.Btr.click()) capture(m, m.Btr, tr[p]);
    if (m.Bsh.click()) capture(m, m.Bsh, sh[p]);

    // The steps rely on the disabled state to stop at the ends.
    if (m.tankUp.click()) {
      Tanktype[p] = uint8_t(Tanktype[p] + 1);
      if (Tanktype[p] >= 2) m.tankUp.setenabled(0);
      m.tankDn.setenabled(1);
      drawtank(m);
    }
    if (m.tankDn.click()) {
      Tanktype[p] = uint8_t(Tanktype[p] - 1);
      if (Tanktype[p] == 0) m.tankDn.setenabled(0);
      // Stepping down from beyond the pictures leaves tankUp off until type 1, so
      // type 3 cannot be reached again.
      m.tankUp.setenabled(Tanktype[p] < 2 ? 1 : 0);
      drawtank(m);
    }
    if (m.energyDn.click()) {
      Energia[p] = int16_t(Energia[p] - 5);
      if (Energia[p] <= 5) m.energyDn.setenabled(0);
      m.energyUp.setenabled(1);
      drawenergy(m);
    }
    if (m.energyUp.click()) {
      Energia[p] = int16_t(Energia[p] + 5);
      if (Energia[p] >= 250) m.energyUp.setenabled(0);
      m.energyDn.setenabled(1);
      drawenergy(m);
    }
    if (m.aseDn.click()) {
      Weapon[p] = uint8_t(Weapon[p] - 1);
      if (Weapon[p] == 0) m.aseDn.setenabled(0);
      m.aseUp.setenabled(1);
      drawweapon(m);
    }
    if (m.aseUp.click()) {
      Weapon[p] = uint8_t(Weapon[p] + 1);
      if (Weapon[p] >= 2) m.aseUp.setenabled(0);
      m.aseDn.setenabled(1);
      drawweapon(m);
    }
  }
  mouseoff();

  setplayerkeys();
}
