// The round results screen, the map information screen and the about screen.
#include "flow/round_screens.h"

#include <cstdio>

#include "battle/round_setup.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// The results and map info panels share one layout.
void setpanel(Form& panel, Button& ok) {
  // VALKOINEN is shared by the whole toolkit, so each screen sets its own value before drawing;
  // about() uses 145.
  VALKOINEN = 252;
  panel.muodosta(90, 30, 230, 170);
  panel.options(253, 254, 3);
  ok.muodosta(135, 155, 185, 165, "OK");
  ok.options(253, 254, 1, 200);
}

// Fills three text rows, at b, b + 8 and b + 16. The caller steps b by 26 (70, 96, 122), so the
// last row of the third block is at 138, above the OK button at 155.
void playerstats(const Tank& t, int numero, int b) {
  char txt[40];
  std::snprintf(txt, sizeof txt, "Pelaaja %d", numero);
  putstr(&sysfont, 100, b, txt, 252, virseg);
  std::snprintf(txt, sizeof txt, "Laukaukset: %d", t.laukaukset);
  putstr(&sysfont, 105, b + 8, txt, 252, virseg);
  // A tank that never fired must not reach the division. 3 hits from 8 shots print 37.5%.
  if (t.osumat > 0 && t.laukaukset > 0)
    std::snprintf(txt, sizeof txt, "Osumaprosentti: %2.1f%%", double(t.osumat) / double(t.laukaukset) * 100);
  else
    std::snprintf(txt, sizeof txt, "Osumaprosentti: 0%%");
  putstr(&sysfont, 105, b + 16, txt, 252, virseg);
}

}  // namespace

// Changes the game as well as drawing it: the win counts grow on each call, so it must run once
// per round.
void drawstat() {
  Form panel;
  Button ok;
  char txt[64];  // the round line with five-digit numbers
  setpanel(panel, ok);

  // Stays 0 when no tank has energy left, which selects the no-winner line below.
  int voittaja = 0;
  if (player1.energia > 0) {
    voittaja = 1;
    player1.voitot += 1;
  }
  if (player2.energia > 0) {
    voittaja = 2;
    player2.voitot += 1;
  }
  // Energy left in player3 must not earn a win when only two are playing.
  if (Player3 == 1 && player3.energia > 0) {
    voittaja = 3;
    player3.voitot += 1;
  }

  // The timer ticks 18.2 times a second: 2000 ticks give 109 whole seconds, shown as 1 min 49 sek.
  int t = int(Timer / 18.2);
  int min = t / 60;
  int sec = t % 60;

  // piirra draws where VirSeg points: the frame buffer while the panel is composed, then the
  // screen while the button is polled.
  VirSeg = virseg;
  panel.piirra();
  ok.piirra();

  putstr(&sysfont, 98, 35, Map.name, 1, virseg);
  if (voittaja == 0)
    std::snprintf(txt, sizeof txt, "Kierroksella %d ei voittajaa", kierros);
  else if (Playmode == 1)
    std::snprintf(txt, sizeof txt, "Kierroksen %d/%d voittaja: Pelaaja %d", kierros, Rounds, voittaja);
  else
    std::snprintf(txt, sizeof txt, "Kierroksen %d voittaja: Pelaaja %d", kierros, voittaja);
  putstr(&sysfont, 98, 45, txt, 1, virseg);

  std::snprintf(txt, sizeof txt, "Aika %d min %d sek", min, sec);
  putstr(&sysfont, 100, 57, txt, 252, virseg);

  playerstats(player1, 1, 70);
  playerstats(player2, 2, 96);
  if (Player3 == 1) playerstats(player3, 3, 122);

  draw(virseg);
  VirSeg = SCREEN;
  mouseon();
  for (;;) {
    if (ok.click()) break;
    if (key[1] != 0) break;
  }
  mouseoff();

  // After the last round of a limited game the results stay on the screen and no new round is set
  // up.
  if (Playmode == 1 && Rounds == kierros) return;

  // The next round is set up and drawn while the screen is dark, then faded in.
  fadeout(0);
  uusipeli();
  movetausta();
  draw(virseg);
  fadein(palette, 0);
}

// Leaves its panel in the frame buffer and on the screen, for the caller to draw over.
void info() {
  Form panel;
  Button ok;
  char txt[64];
  setpanel(panel, ok);

  VirSeg = virseg;
  panel.piirra();
  ok.piirra();

  putstr(&sysfont, 100, 35, Map.name, 252, virseg);
  std::snprintf(txt, sizeof txt, "Tiedosto: %s", mapfile);
  putstr(&sysfont, 100, 55, txt, 252, virseg);
  std::snprintf(txt, sizeof txt, "Maasto: %d", Map.surface);
  putstr(&sysfont, 100, 65, txt, 252, virseg);
  std::snprintf(txt, sizeof txt, "Seini\x84: %d", Map.walls);
  putstr(&sysfont, 100, 75, txt, 252, virseg);
  std::snprintf(txt, sizeof txt, "Pensaita: %d", Map.bushes);
  putstr(&sysfont, 100, 85, txt, 252, virseg);
  std::snprintf(txt, sizeof txt, "Miinoja: %d", Map.mines);
  putstr(&sysfont, 100, 95, txt, 252, virseg);

  draw(virseg);
  VirSeg = SCREEN;
  mouseon();
  for (;;) {
    if (key[1] != 0) break;
    if (ok.click()) break;
  }
  mouseoff();
}

void about() {
  Button ok;
  VALKOINEN = 145;
  ok.muodosta(140, 125, 180, 135, "OK");
  ok.options(62, 15, 169, 200);

  // Cleared first, so a missing or short file leaves the strip transparent.
  unsigned char kuva[2520] = {};
  // The strip is 105 pixels wide and 24 high, 2520 bytes, and follows the menu picture that ends
  // at byte 128000.
  loadraw("gfx\\logomenu.gfx", kuva, 128000, 2520);

  mouseoff();
  VirSeg = virseg;
  // Unrolls the panel downwards: the bottom edge moves one row per pass and each pass is shown.
  // The texts and the button come after, or the rectangles would cover them.
  for (int y = 36; y <= 136; ++y) {
    rect(90, 37, 230, y, 62, virseg);
    draw(virseg);
  }
  drawsprite(108, 45, 24, 105, kuva, 0, virseg);
  putstr(&sysfont, 213, 67, "1.0", uint8_t(VALKOINEN), virseg);

  static const char* const kiitokset[2] = {"Ohjelmointi: KVOR-tiimi", "Kiitos pelaamisesta!"};
  // Centred on column 160 of the 320: a text 100 pixels wide starts at 110.
  putstr(&sysfont, 160 - strwidth(&sysfont, kiitokset[0]) / 2, 75, kiitokset[0], 169, virseg);
  putstr(&sysfont, 160 - strwidth(&sysfont, kiitokset[1]) / 2, 85, kiitokset[1], 169, virseg);

  ok.piirra();
  draw(virseg);
  mouseon();
  VirSeg = SCREEN;
  for (;;) {
    if (key[1] != 0) return;
    if (ok.click()) return;
  }
}
