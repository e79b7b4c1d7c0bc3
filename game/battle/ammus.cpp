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
  // Nothing in a call changes the settings, so they are read once. The flight is kept in
  // locals and written back wherever something else may look at the slot. Before every
  // step the point is inside the field, so a step and a rebound move it at most two
  // pixels off: the coordinates never reach the ends of 16 bits and are kept wide.
  const int speed = Bulletspeed;
  const int range = Maxrange;
  const bool rebounds = Kimmotus != 0;
  int px = x, py = y, d = dir, flown = lentomatka;
  int16_t mi = moveindex;
  // A step moves at most a pixel across and down, and with no wall near, no rebound
  // either; a burst starts its fragment where the grenade was.
  const bool quiet = walls_quiet(x, y, speed, rebounds);
  // lennossa is not looked at here: a step that ends the projectile lets the remaining
  // steps of the call run, and it is drawn once at the end, as the original did.
  for (int s = 0; s < speed; ++s) {
    if (px > 319 || py > 199 || px < 1 || py < 25 || flown >= range) {
      x = int16_t(px), y = int16_t(py), dir = int16_t(d), moveindex = mi, lentomatka = int16_t(flown);
      lennossa = 0;
      return;
    }
    if (tyyppi == 1 && flown == 150) {
      x = int16_t(px), y = int16_t(py), dir = int16_t(d), moveindex = mi, lentomatka = int16_t(flown);
      lennossa = 0;
      burst(x, y, numero);  // may re-create this very projectile as a fragment
      px = x, py = y, d = dir, mi = moveindex, flown = lentomatka;
    }
    if (tyyppi == 3 && flown > 100) {
      if (Tank* owner = owner_of(numero)) d = owner->canDir;
    }
    step_detail::step_by_table(d, px, py, mi);
    // Entries 0 ... walls + 3, stopping at the first not in use; the wall index leaves
    // out those that cannot hold the point, so the same walls come in the same order.
    // Unless Kimmotus is 0 only a rebound stops the loop, so then only walls whose edges
    // may hold the point count.
    int16_t sx = int16_t(px), sy = int16_t(py);
    uint64_t walls = quiet ? 0 : rebounds ? wallrims(sx, sy) : wallloop(sx, sy);
    for (int k = nextwall(walls, -1); k >= 0; k = nextwall(walls, k)) {
      const Wall& w = wall[k];
      if (w.kaytossa == 0) break;
      if (!w.contains(sx, sy)) continue;
      int16_t suunta = w.edge(sx, sy);
      if (!rebounds) {
        lennossa = 0;
        break;
      }
      if (suunta > 0) {
        tx = sx;
        ty = sy;
        int16_t nd = int16_t(d), nx = sx, ny = sy;
        kimmota(suunta, nd, nx, ny);
        d = nd, px = nx, py = ny;
        break;
      }
      // Inside the wall but off its edges: passes on through.
    }
    flown += 1;
  }
  x = int16_t(px), y = int16_t(py), dir = int16_t(d), moveindex = mi, lentomatka = int16_t(flown);
  draw();
}

void Ammus::kimmotus(int16_t suunta) { kimmota(suunta, dir, x, y); }

// A point just off the field is written where putpixel's 16-bit offset puts it, inside
// the 65536-byte frame buffer, as on DOS.
void Ammus::draw() { putpixel(x, y, color, virseg); }
