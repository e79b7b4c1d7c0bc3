// The game frame loop: one battle frame after another until Esc or the last round.
#include "battle/frame_loop.h"

#include <cstdio>

#include "battle/hits.h"
#include "battle/round_setup.h"
#include "flow/flow.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "machine.h"
#include "replay/replay.h"
#include "setup/asetukset.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// Status-line text columns of the three players.
constexpr int kStatusTextX[3] = {30, 137, 244};

bool alive(const Tank& t) { return t.energia > 0 && (&t != &player3 || Player3 == 1); }

void drawmines() {
  for (int i = 0; i < Map.mines; ++i) {
    const Miina& m = miina[i];
    if (m.kaytossa == 0) continue;
    putpixel(m.x, m.y, 212, virseg);
    putpixel(m.x, m.y + 1, 212, virseg);
    putpixel(m.x + 1, m.y + 1, uint8_t(240 + random(6)), virseg);
    putpixel(m.x + 1, m.y + 2, 213, virseg);
    putpixel(m.x + 2, m.y + 2, 213, virseg);
  }
}

void moveprojectiles(Tank& t) {
  for (int i = 0; i < t.maxammo; ++i)
    if (t.ammus[i].lennossa == 1) t.ammus[i].move();
}

bool overlaps(const Pensas& p, const Tank& t) {
  return p.x < t.x + 20 && p.x + 20 > t.x && p.y < t.y + 20 && p.y + 20 > t.y;
}

// Bushes go over the tanks standing in them, so a tank in a bush is hidden.
void drawbushes() {
  for (int b = 0; b < Map.bushes; ++b) {
    const Pensas& p = pensas[b];
    if (p.kaytossa == 0) continue;
    if ((alive(player1) && overlaps(p, player1)) || (alive(player2) && overlaps(p, player2)) ||
        (alive(player3) && overlaps(p, player3)))
      drawsprite(p.x, p.y, 20, 20, bush, 0, virseg);
  }
}

void drawstatus() {
  char txt[25];
  const Tank* tanks[3] = {&player1, &player2, &player3};
  int players = Player3 == 1 ? 3 : 2;
  for (int k = 0; k < players; ++k) {
    std::snprintf(txt, sizeof txt, "Energia: %d", tanks[k]->energia);
    putstr(&sysfont, kStatusTextX[k], 3, txt, 0, virseg);
    std::snprintf(txt, sizeof txt, "Voitot: %d", tanks[k]->voitot);
    putstr(&sysfont, kStatusTextX[k], 12, txt, 0, virseg);
  }
}

void drawrefresh(Refresh& r) {
  r.refresh += 1;
  if (r.refresh == 28) {
    int16_t aika = int16_t(Timer - r.oldtimer);
    // A window that starts the game (oldtimer 0), spans a round setup (Timer set back
    // to 1) or passes within one tick gives no meaningful rate: the old text stays.
    if (r.oldtimer != 0 && aika > 0)
      std::snprintf(r.reftxt, sizeof r.reftxt, "%2.1f", 1 / ((aika / 18.2) / 28));
    r.oldtimer = Timer;
    r.refresh = 0;
  }
  putstr(&sysfont, 5, 30, r.reftxt, 0, virseg);
}

// Shows the battlefield again after a screen change.
void showbattle() {
  movetausta();
  draw(virseg);
  fadein(palette, 0);
}

}  // namespace

void battle_frame(const FrameInput& in) {
  // Nothing in a frame changes the walls, so the wall index checked here holds for all of it.
  wallindex_open();
  movetausta();

  if (alive(player1)) player1.getkeys(in.controls[0]);
  if (alive(player2)) player2.getkeys(in.controls[1]);
  if (alive(player3)) player3.getkeys(in.controls[2]);

  if (Usemine == 1) drawmines();

  if (alive(player1)) player1.draw();
  if (alive(player2)) player2.draw();
  if (alive(player3)) player3.draw();

  // Projectiles of a tank out of the round fly on.
  moveprojectiles(player1);
  moveprojectiles(player2);
  if (Player3 == 1) moveprojectiles(player3);

  if (Usebush == 1) drawbushes();

  testhits();

  if (explotion.toiminnassa == 1) explotion.move();

  drawstatus();

  if (Showrefresh == 1) drawrefresh(world.refresh);
  wallindex_close();
}

void peli() {
  world.refresh = Refresh{0, 0, ""};
  showbattle();
  kierros = 0;

  for (;;) {
    if (key[1] != 0) break;
    if (key[0x3B] != 0) {
      fadeout(0);
      uusipeli();
      showbattle();
    }
    if (key[0x3C] != 0) {
      fadeout(0);
      drawmain();
      asetukset();
      fadeout(0);
      loadpalette("kvor.pal", palette);
      showbattle();
    }
    if (key[0x3D] != 0) {
      info();
      fadeout(0);
      showbattle();
    }

    battle_frame(control_source().controls());
    replay::frame_played();

    if (Waitretrace == 1) waitretrace();
    // A timedemo shows nothing: the copy to the screen is the one step it leaves out.
    if (machine::shows_frames()) draw(virseg);

    int16_t kuolleita = 0;
    if (player1.energia <= 0) kuolleita += 1;
    if (player2.energia <= 0) kuolleita += 1;
    if (Player3 == 1 && player3.energia <= 0) kuolleita += 1;

    if (explotion.toiminnassa == 0 &&
        ((Player3 == 1 && kuolleita >= 2) || (Player3 != 1 && kuolleita >= 1))) {
      kierros += 1;
      drawstat();
      if (Playmode == 1 && Rounds == kierros) break;
    }
  }
  fadeout(0);
}
