// The settings screen and the panel picture that all three settings screens share.
#include "setup/asetukset.h"

#include <cstdio>
#include <string>
#include <vector>

#include "battle/round_setup.h"
#include "editor/editor.h"
#include "flow/flow.h"
#include "machine.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "setup/widgets.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// The widgets and the map name of one visit to the screen.
struct Asetukset {
  Button poistu;
  Button pelaaja[3];
  Button advanced;
  Frame Fplaymode;
  Check playmode[2];
  SpinLeft roundsDn;
  SpinRight roundsUp;
  Frame Fselmap;
  SpinUp mapUp;
  SpinDown mapDn;
  Check randommap;
  Check fastbull;
  Check speedx2;
  Check speedx3;
  Check players3;
  Check showref;
  Check waitret;
  Check savesettings;
  Button editori;  // the map editor, beside the three-player box
  char mapname[13];
};

// The name of map file Selectedmap, the one round setup would read; no files: an empty field.
void searchmap(char (&mapname)[13]) {
  // An 8.3 name fits; a longer one is cut to the buffer.
  std::snprintf(mapname, sizeof mapname, "%s", nth_mapfile(Selectedmap).c_str());
}

void drawmapfield(const Asetukset& a) {
  fillrect(100, 75, 210, 85, 27, VirSeg);
  putstr(&sysfont, 105, 77, a.mapname, 15, VirSeg);
}

void drawroundscaption() { putstr(&sysfont, 105, 52, "Pelikierroksien m\x84\x84r\x84", 169, VirSeg); }

void drawroundsfield() {
  char txt[8];
  fillrect(186, 50, 200, 59, 27, VirSeg);
  std::snprintf(txt, sizeof txt, "%d", Rounds);
  putstr(&sysfont, 190, 52, txt, 15, VirSeg);
}

using setup::button;
using setup::check;
using setup::frame;
using setup::spin;

void mapspins(Asetukset& a);

void create(Asetukset& a) {
  button(a.poistu, 183, 167, 223, 177, "Poistu");
  button(a.pelaaja[0], 100, 155, 140, 165, "Pelaaja 1");
  button(a.pelaaja[1], 142, 155, 182, 165, "Pelaaja 2");
  button(a.pelaaja[2], 184, 155, 223, 165, "Pelaaja 3");
  button(a.advanced, 169, 143, 223, 153,
         "Lis\x84"
         "asetukset");

  frame(a.Fplaymode, 97, 22, 223, 62, "Pelitapa");
  check(a.playmode[0], 100, 30, 0, "Loputon", 100);
  check(a.playmode[1], 100, 40, 0, "M\x84\x84r\x84tty kierrosm\x84\x84r\x84", 100);
  // A damaged configuration may hold another play mode: then neither box is checked.
  if (Playmode <= 1) a.playmode[Playmode].setvalue(1);
  spin(a.roundsDn, 202, 50);
  spin(a.roundsUp, 212, 50);

  frame(a.Fselmap, 97, 67, 223, 100, "Pelikentt\x84");
  spin(a.mapUp, 212, 71);
  spin(a.mapDn, 212, 81);
  check(a.randommap, 100, 88, Randommap, "Arvotaan pelikentt\x84", 200);

  check(a.fastbull, 100, 105, Fastbullets, "Nopeat luodit", 200);
  check(a.speedx2, 165, 105, Bulletspeed == 2, "x2", 200);
  check(a.speedx3, 185, 105, Bulletspeed == 3, "x3", 200);
  if (Fastbullets == 0) {
    a.speedx2.setenabled(0);
    a.speedx3.setenabled(0);
  }
  check(a.players3, 100, 120, Player3, "3 pelaajaa", 200);
  check(a.showref, 100, 135, Showrefresh, "N\x84yt\x84 p\x84ivitystaajuus", 200);
  check(a.waitret, 100, 145, Waitretrace, "Wait retrace", 200);
  check(a.savesettings, 100, 168, SaveSettings, "Tallenna asetukset", 200);
  button(a.editori, 169, 118, 223, 128, "Kentt\x84" "editori");
  // The editor's own test play may come here: it offers no second editor.
  if (editor_open()) a.editori.setenabled(0);
  mapspins(a);
}

// With one map file both tests hold and mapUp ends up enabled; a click on it changes
// nothing. Kept as the original did.
void mapspins(Asetukset& a) {
  if (Selectedmap == 0) {
    a.mapUp.setenabled(0);
    a.mapDn.setenabled(1);
  }
  if (Selectedmap == MAPS - 1) {
    a.mapDn.setenabled(0);
    a.mapUp.setenabled(1);
  }
}

// Order A, on opening; the map name is searched on the way.
void drawwhole_a(Asetukset& a) {
  drawasetukset();
  VirSeg = virseg;
  a.poistu.piirra();
  a.advanced.piirra();
  a.Fplaymode.piirra();
  a.playmode[0].piirra();
  a.playmode[1].piirra();
  for (Button& b : a.pelaaja) b.piirra();
  a.showref.piirra();
  a.waitret.piirra();
  a.Fselmap.piirra();
  searchmap(a.mapname);
  drawmapfield(a);
  a.mapUp.piirra();
  a.mapDn.piirra();
  a.randommap.piirra();
  a.fastbull.piirra();
  a.speedx2.piirra();
  a.speedx3.piirra();
  a.players3.piirra();
  a.savesettings.piirra();
  a.editori.piirra();
  a.roundsUp.piirra();
  a.roundsDn.piirra();
  drawroundscaption();
  drawroundsfield();
}

// Order B, after a sub-screen; the map name is the one held.
void drawwhole_b(Asetukset& a) {
  drawasetukset();
  VirSeg = virseg;
  a.poistu.piirra();
  a.advanced.piirra();
  a.Fplaymode.piirra();
  a.roundsUp.piirra();
  a.roundsDn.piirra();
  drawroundscaption();
  drawroundsfield();
  a.playmode[0].piirra();
  a.playmode[1].piirra();
  for (Button& b : a.pelaaja) b.piirra();
  a.showref.piirra();
  a.waitret.piirra();
  a.Fselmap.piirra();
  drawmapfield(a);
  a.mapUp.piirra();
  a.mapDn.piirra();
  a.randommap.piirra();
  a.fastbull.piirra();
  a.speedx2.piirra();
  a.speedx3.piirra();
  a.players3.piirra();
  a.savesettings.piirra();
  a.editori.piirra();
}

// Back from a sub-screen. The wait lets go of a mouse button still held from the
// sub-screen's "Poistu", which lies where this screen's own does.
void returned(Asetukset& a) {
  drawwhole_b(a);
  draw(virseg);
  VirSeg = SCREEN;
  machine::delay_ms(750);
  mouseon();
}

// The map editor on the chosen map, then this screen again over the menu picture, with
// the map files counted anew: the editor may have saved a new one.
void editmap(Asetukset& a) {
  mouseoff();
  std::string name = nth_mapfile(Selectedmap);
  kenttaeditori("maps\\" + (name.empty() ? std::string("uusi.map") : name));
  countmaps();
  if (MAPS > 0 && Selectedmap > MAPS - 1) Selectedmap = uint8_t(MAPS - 1);
  VALKOINEN = 145;
  VirSeg = virseg;
  a.mapUp.setenabled(1);
  a.mapDn.setenabled(1);
  mapspins(a);
  searchmap(a.mapname);
  loadpalette("menu.pal", palette);
  loadraw("gfx\\logomenu.gfx", virtscr, 64000, 64000);
  drawwhole_b(a);
  draw(virseg);
  VirSeg = SCREEN;
  fadein(palette, 0);
  machine::delay_ms(750);
  mouseon();
}

}  // namespace

void drawasetukset() {
  // Cleared, so a missing picture leaves a plain panel rather than stale memory.
  static unsigned char kuva[24500];
  for (unsigned char& b : kuva) b = 0;
  loadraw("gfx\\asetuks.gfx", kuva, 0, 24500);
  viewraw(90, 12, 175, 140, kuva, virseg);
}

void asetukset() {
  VALKOINEN = 145;
  // The opening's setvalue and setenabled calls draw: into the frame buffer, which the
  // panel then covers, rather than onto the menu still on the screen.
  VirSeg = virseg;
  Asetukset a;
  create(a);
  drawwhole_a(a);
  draw(virseg);
  VirSeg = SCREEN;
  mouseon();

  for (;;) {
    if (a.poistu.click() || key[1] != 0) break;

    for (int j = 0; j < 3; ++j) {
      if (a.pelaaja[j].click()) {
        mouseoff();
        maarita(j);
        returned(a);
      }
    }
    if (a.advanced.click()) {
      mouseoff();
      lisaasetukset();
      returned(a);
    }
    if (a.editori.click()) editmap(a);

    for (int j = 0; j < 2; ++j) {
      if (a.playmode[j].click()) {
        a.playmode[0].setvalue(0);
        a.playmode[1].setvalue(0);
        a.playmode[j].setvalue(1);
        Playmode = uint8_t(j);
      }
    }

    // The opening leaves both enabled whatever Rounds is, so at an end a click can
    // change nothing. Kept as the original did.
    if (a.roundsDn.click() && Rounds > 1) {
      Rounds = uint8_t(Rounds - 1);
      if (Rounds == 1) a.roundsDn.setenabled(0);
      a.roundsUp.setenabled(1);
      drawroundsfield();
    }
    if (a.roundsUp.click() && Rounds < 50) {
      Rounds = uint8_t(Rounds + 1);
      if (Rounds == 50) a.roundsUp.setenabled(0);
      a.roundsDn.setenabled(1);
      drawroundsfield();
    }

    if (a.randommap.click()) Randommap = uint8_t(a.randommap.value());

    if (a.mapUp.click() && Selectedmap > 0) {
      Selectedmap = uint8_t(Selectedmap - 1);
      if (Selectedmap == 0) a.mapUp.setenabled(0);
      a.mapDn.setenabled(1);
      searchmap(a.mapname);
      drawmapfield(a);
    }
    if (a.mapDn.click() && Selectedmap < MAPS - 1) {
      Selectedmap = uint8_t(Selectedmap + 1);
      if (Selectedmap == MAPS - 1) a.mapDn.setenabled(0);
      a.mapUp.setenabled(1);
      searchmap(a.mapname);
      drawmapfield(a);
    }

    if (a.fastbull.click()) {
      if (a.fastbull.value() == 1) {
        Fastbullets = 1;
        a.speedx2.setvalue(1);
        a.speedx3.setvalue(0);
        Bulletspeed = 2;
        a.speedx2.setenabled(1);
        a.speedx3.setenabled(1);
      } else {
        Fastbullets = 0;
        Bulletspeed = 1;
        a.speedx2.setenabled(0);
        a.speedx3.setenabled(0);
        a.speedx2.setvalue(0);
        a.speedx3.setvalue(0);
      }
    }
    // The click's own toggle is undone at once, so the chosen speed stays checked.
    if (a.speedx2.click()) {
      a.speedx3.setvalue(0);
      a.speedx2.setvalue(1);
      Bulletspeed = 2;
    }
    if (a.speedx3.click()) {
      a.speedx2.setvalue(0);
      a.speedx3.setvalue(1);
      Bulletspeed = 3;
    }

    if (a.players3.click()) Player3 = uint8_t(a.players3.value());
    if (a.showref.click()) Showrefresh = uint8_t(a.showref.value());
    if (a.waitret.click()) Waitretrace = uint8_t(a.waitret.value());
    if (a.savesettings.click()) SaveSettings = uint8_t(a.savesettings.value());
  }
  mouseoff();
}
