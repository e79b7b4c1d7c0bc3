// Hit testing: projectiles and mines against the tanks, once per frame.
#include "battle/hits.h"

#include "flow/random.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// A tank's own projectile must have flown further than this to hit it.
constexpr int16_t EXP = 10;

bool projectile_inside(const Tank& t, int16_t ax, int16_t ay) {
  return t.x + 2 < ax && ax < t.x + 18 && t.y + 2 < ay && ay < t.y + 18;
}

bool mine_inside(const Tank& t, const Miina& m) {
  return t.x + 3 < m.x && m.x < t.x + 17 && t.y + 3 < m.y && m.y < t.y + 17;
}

// Takes energy, never below 0; a tank brought to 0 explodes at its centre, replacing
// the smaller explosion started a moment before.
void damage(Tank& t, int16_t amount, int16_t type) {
  t.energia = int16_t(t.energia - amount);
  if (t.energia < 0) t.energia = 0;
  if (t.energia <= 0) explotion.create(int16_t(t.x + 10), int16_t(t.y + 10), type, 0);
}

struct Target {
  Tank* tank;
  int16_t type;  // its Tanktype, for the explosion's colours
};

// One shooter's projectiles against its own tank first, then the others of its row.
// A projectile that hits is still tested against the rest at the same point, so where
// hit areas overlap, both tanks are hit.
void testshooter(Target self, Target other1, Target other2, bool with_other2) {
  Tank& shooter = *self.tank;
  // Hits move no tank, so the hit areas hold for the whole loop. Most projectiles are in
  // none of them: one test of all three, without a branch each, passes those over.
  struct Area {
    int x1, x2, y1, y2;  // exclusive bounds
    bool meets(int ax, int ay) const { return (x1 < ax) & (ax < x2) & (y1 < ay) & (ay < y2); }
  };
  auto area = [](const Tank& t) { return Area{t.x + 2, t.x + 18, t.y + 2, t.y + 18}; };
  const Area own = area(shooter), first = area(*other1.tank), second = area(*other2.tank);
  for (int i = 0; i < shooter.maxammo; ++i) {
    Ammus& a = shooter.ammus[i];
    if (a.lennossa == 0) continue;
    int16_t ax = a.x, ay = a.y;
    // All three tests every time: they are cheap, and a branch per area costs more here.
    if ((int(own.meets(ax, ay)) | int(first.meets(ax, ay)) | int(with_other2 && second.meets(ax, ay))) == 0) continue;
    // Own fire does not look at the shooter's energy: a destroyed tank's projectile can
    // still end in the place where it stood.
    if (a.lentomatka > EXP && Suicide == 1 && projectile_inside(shooter, ax, ay)) {
      a.lennossa = 0;
      explotion.create(ax, ay, self.type, 2);
      damage(shooter, 1, self.type);
    }
    auto against = [&](const Target& other) {
      Tank& t = *other.tank;
      if (t.energia > 0 && projectile_inside(t, ax, ay)) {
        a.lennossa = 0;
        explotion.create(ax, ay, other.type, 2);
        shooter.osumat = int16_t(shooter.osumat + 1);  // only hits on the others count
        damage(t, 1, other.type);
      }
    };
    against(other1);
    if (with_other2) against(other2);
  }
}

}  // namespace

void testhits() {
  Target p1{&player1, Tanktype[0]}, p2{&player2, Tanktype[1]}, p3{&player3, Tanktype[2]};
  bool three = Player3 == 1;
  testshooter(p1, p2, p3, three);
  testshooter(p2, p1, p3, three);
  if (three) testshooter(p3, p1, p2, true);

  if (Usemine == 0) return;
  Target targets[3] = {p1, p2, p3};
  for (int i = 0; i < Map.mines; ++i) {
    Miina& m = miina[i];
    if (m.kaytossa == 0) continue;
    // Still tested against the later tanks after going off: two tanks on one mine both lose.
    for (int k = 0; k < (three ? 3 : 2); ++k) {
      Tank& t = *targets[k].tank;
      if (!(t.energia > 0 && mine_inside(t, m))) continue;
      if (k > 0) {  // kept as the original did: a mine under player 1 throws no pixels
        for (int n = 0; n < 30; ++n) {
          uint8_t colour = uint8_t(76 + random(2));
          int py = m.y - 10 + random(20);
          int px = m.x - 10 + random(20);
          putpixel(px, py, colour, virseg);
        }
      }
      explotion.create(m.x, m.y, targets[k].type, 1);
      damage(t, 8, targets[k].type);
      m.kaytossa = 0;
    }
  }
}
