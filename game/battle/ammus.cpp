// Projectiles: launch, flight with the field, range, burst, steering and wall tests, rebounds.
#include "battle/ammus.h"

#include "state.h"
#include "virtual/virtual.h"

namespace {

// The tank of player number n, or none for a number outside 1-3.
Tank* owner_of(int16_t n) {
  if (n == 1) return &player1;
  if (n == 2) return &player2;
  if (n == 3) return &player3;
  return nullptr;
}

// The grenade's eleven fragments, in the owner's first free slots. Player 1's search
// starts at slot 1, so its burst grenade stays out of flight; the others start at 0,
// where the grenade itself becomes the first fragment. Kept as the original did.
void burst(int16_t x, int16_t y, int16_t numero) {
  Tank* owner = owner_of(numero);
  if (owner == nullptr) return;
  int first = numero == 1 ? 1 : 0;
  int slots = Maxammo > MAXAMMO ? MAXAMMO : Maxammo;  // bounded against a damaged kvor.cfg
  for (int16_t a = 1; a <= 11; ++a) {
    for (int s = first; s < slots; ++s) {
      Ammus& slot = owner->ammus[s];
      if (slot.lennossa != 0) continue;
      slot.create(int16_t(x - 10), int16_t(y - 10), int16_t(2 * a), 0, numero);
      slot.color = 255;
      break;
    }
  }
}

}  // namespace

void Ammus::create(int16_t xx, int16_t yy, int16_t d, int16_t t, int16_t n) {
  if (Tank* owner = owner_of(n)) owner->laukaukset = int16_t(owner->laukaukset + 1);
  x = int16_t(xx + 10);
  y = int16_t(yy + 10);
  tx = x;
  ty = y;
  dir = d;
  tyyppi = uint8_t(t);
  numero = uint8_t(n);
  lentomatka = 0;
  lennossa = 1;
  moveindex = 0;
}

void Ammus::move() {
  // lennossa is not looked at here: a step that ends the projectile lets the remaining
  // steps of the call run, and it is drawn once at the end, as the original did.
  for (int s = 0; s < Bulletspeed; ++s) {
    if (x > 319 || y > 199 || x < 1 || y < 25) {
      lennossa = 0;
      return;
    }
    if (lentomatka >= Maxrange) {
      lennossa = 0;
      return;
    }
    if (tyyppi == 1 && lentomatka == 150) {
      lennossa = 0;
      burst(x, y, numero);  // may re-create this very projectile as a fragment
    }
    if (tyyppi == 3 && lentomatka > 100) {
      if (Tank* owner = owner_of(numero)) dir = owner->canDir;
    }
    step(dir, x, y, moveindex);
    // Entries 0 ... walls + 3, stopping at the first not in use; the wall index leaves
    // out those that cannot hold (x, y), so the same walls come in the same order.
    uint64_t walls = wallloop(x, y);
    for (int k = nextwall(walls, -1); k >= 0; k = nextwall(walls, k)) {
      const Wall& w = wall[k];
      if (w.kaytossa == 0) break;
      if (!w.contains(x, y)) continue;
      int16_t suunta = w.edge(x, y);
      if (Kimmotus == 0) {
        lennossa = 0;
        break;
      }
      if (suunta > 0) {
        tx = x;
        ty = y;
        kimmotus(suunta);
        break;
      }
      // Inside the wall but off its edges: passes on through.
    }
    lentomatka = int16_t(lentomatka + 1);
  }
  draw();
}

void Ammus::kimmotus(int16_t suunta) {
  switch (suunta) {
    case 1:
      dir = int16_t(((12 - dir) % 24 + 24) % 24);
      y = int16_t(y - 1);
      break;
    case 2:
      dir = int16_t(((12 - dir) % 24 + 24) % 24);
      y = int16_t(y + 1);
      break;
    case 3:
      dir = int16_t((24 - dir) % 24);
      x = int16_t(x - 1);
      break;
    case 4:
      dir = int16_t((24 - dir) % 24);
      x = int16_t(x + 1);
      break;
    default:
      break;
  }
}

// A point just off the field is written where putpixel's 16-bit offset puts it, inside
// the 65536-byte frame buffer, as on DOS.
void Ammus::draw() {
  if (frame_draws) putpixel(x, y, color, virseg);
}
