// The tank: creation, controls, turning, driving, shooting and drawing; the direction step table.
#include "battle/tank.h"

#include <algorithm>

#include "battle/controls.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// The timing gate shared by moving, turning and shooting. The stamp is taken before the
// action, so an action that is then undone or finds nothing to do still uses its tick.
bool gate(int32_t& stamp, uint8_t period) {
  int32_t elapsed = int32_t(uint32_t(Timer) - uint32_t(stamp));  // wraps as a 32-bit difference
  if (elapsed < period) return false;
  stamp = Timer;
  return true;
}

int16_t wrapped(int16_t dir) {
  if (dir < 0) return 23;
  if (dir > 23) return 0;
  return dir;
}

}  // namespace

// Whether the collision mask of the current hull picture touches a wall in use. The mask
// is read in storage order, so it is the drawn hull mirrored top to bottom. Walls further
// than 20 pixels are passed over unscanned. Only the part of the mask that lies in a
// wall's rectangle can touch it, so only that part is scanned, and the first touch
// settles it: the answer is the one the full scan of every near wall gives.
bool touches_wall(const Tank& t) {
  const uint8_t* mask = t.tank[t.tankDir];
  for (int k = 0; k <= Map.walls + 3; ++k) {
    const Wall& w = wall[k];
    if (w.kaytossa == 0) continue;
    if (!(t.x > w.x - 20 && t.y > w.y - 20 && t.x < w.x2 + 20 && t.y < w.y2 + 20)) continue;
    // Columns c and rows r of the mask (2 ... 17) whose pixel (x + c, y + r) is in the wall.
    int c1 = std::max(2, w.x - t.x), c2 = std::min(17, w.x2 - t.x);
    int r1 = std::max(2, w.y - t.y), r2 = std::min(17, w.y2 - t.y);
    for (int c = c1; c <= c2; ++c)
      for (int r = r1; r <= r2; ++r)
        if (mask[r * 20 + c] != 0) return true;
  }
  return false;
}


void Tank::create(int16_t X, int16_t Y, int16_t type) {
  // A type outside 0-2 (a damaged kvor.cfg) seeks outside the file's pictures and reads
  // nothing; nothing else here is indexed by it.
  for (int d = 0; d < 24; ++d) loadraw("gfx\\tankki.gfx", tank[d], long(type) * 9600 + d * 400, 400);
  for (int d = 0; d < 24; ++d) loadraw("gfx\\tykki.gfx", cannon[d], long(d) * 256, 256);
  x = X;
  y = Y;
  tankDir = 0;
  canDir = 0;
  moveindex = 0;
  // Bounded by the slots a tank has, so a damaged kvor.cfg cannot reach past them.
  maxammo = Maxammo > MAXAMMO ? uint8_t(MAXAMMO) : Maxammo;
  turnspeed = 1;
  speed = 1;
  shotspeed = 3;
  if (ase == 2) shotspeed = 0;
  movetimer = turntimer = shottimer = 0;
}

void Tank::setkeys(int16_t f, int16_t b, int16_t l, int16_t r, int16_t c, int16_t s) {
  FORW = f;
  BACKW = b;
  TLEFT = l;
  TRIGHT = r;
  TCANNON = c;
  SHOOT = s;
}

void Tank::getkeys(uint8_t held) {
  using namespace controls;
  // Each pair shares one gate, so the earlier test wins: forward over backward, left over right.
  if (held & kForward) moveForw();
  if (held & kBack) moveBack();
  if (held & kFire) shoot();
  bool aiming = (held & kCannon) != 0;
  if (!aiming && (held & kLeft)) turn(-1);
  if (!aiming && (held & kRight)) turn(+1);
  if (aiming && (held & kLeft)) turnCannon(-1);
  if (aiming && (held & kRight)) turnCannon(+1);
}

void Tank::turn(int16_t d) {
  if (!gate(turntimer, turnspeed)) return;
  int16_t olddir = tankDir;
  int16_t oldCdir = canDir;
  tankDir = wrapped(int16_t(tankDir + d));
  canDir = wrapped(int16_t(canDir + d));
  if (touches_wall(*this)) {
    tankDir = olddir;
    canDir = oldCdir;
  }
}

void Tank::turnCannon(int16_t d) {
  if (!gate(turntimer, turnspeed)) return;
  canDir = wrapped(int16_t(canDir + d));  // the cannon lies inside the hull's square: no test
}

void Tank::moveForw() {
  if (!gate(movetimer, speed)) return;
  int16_t oldx = x;
  int16_t oldy = y;
  step(tankDir, x, y, moveindex);
  // Both axes are undone together, so a tank does not slide along a wall.
  if (touches_wall(*this)) {
    x = oldx;
    y = oldy;
  }
}

void Tank::moveBack() {
  if (!gate(movetimer, speed)) return;
  int16_t oldx = x;
  int16_t oldy = y;
  step(int16_t((tankDir + 12) % 24), x, y, moveindex);
  if (touches_wall(*this)) {
    x = oldx;
    y = oldy;
  }
}

void Tank::shoot() {
  if (!gate(shottimer, shotspeed)) return;
  switch (ase) {
    case 0:
    case 3:
    case 2:
      for (int i = 0; i < maxammo; ++i) {
        if (ammus[i].lennossa != 0) continue;
        ammus[i].create(x, y, canDir, ase, numero);
        if (ase == 2) {
          // One counter for the whole program, never reset between rounds.
          int16_t& laser_color = world.laser_color;
          ammus[i].color = uint8_t(laser_color);
          laser_color = int16_t(laser_color - 1);
          if (laser_color < 240) laser_color = 244;
        } else {
          ammus[i].color = 255;
        }
        break;
      }
      break;
    case 1:
      // Slot 0 only: one grenade in flight at a time, whatever maxammo is.
      if (ammus[0].lennossa == 0) {
        ammus[0].create(x, y, canDir, 1, numero);
        ammus[0].color = 255;
      }
      break;
    default:
      break;  // a weapon beyond 3 (a damaged kvor.cfg) fires nothing
  }
}

void Tank::draw() {
  drawsprite(x, y, 20, 20, tank[tankDir], 0, virseg);
  drawsprite(x + 2, y + 2, 16, 16, cannon[canDir], 0, virseg);
}
