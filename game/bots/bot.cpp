// The computer player: sight, paths for its hull, aim with lead and rebounds, dodging,
// and at the top level a look-ahead on a copy of the world.
#include "bots/bot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "battle/frame_loop.h"
#include "state.h"

namespace bots {

const char* const kLevelNames[kLevels] = {"Helppo", "Normaali", "Vaikea", "Mestari"};

namespace {

constexpr int W = 320, H = 200;

// How the levels differ: how late they see, how well they aim, how far ahead they look.
// The two lower levels are for people to beat: they aim worse the further and faster the
// target, rest between bursts, turn on slower decisions and dodge few or none of the shots
// coming at them.
struct Level {
  int reaction;      // frames between a sight and acting on it
  int think_every;   // frames a decision is held
  int turn_hold;     // frames of a held decision that turning is held
  int aim_error;     // pixels of error on the aim point, drawn per shot
  int early_per_100; // per cent of shots let go a cannon step early, per 100 pixels away
  int early_per_speed;  // and more per pixel per frame the target moves
  bool lead;         // aims where a moving target will be
  int rebound_after; // frames without a straight line before rebounds count; -1 never
  int burst;         // shots in a burst; 0 no limit
  int rest_min, rest_spread;  // frames of rest after a burst
  int dodge_frames;  // how far ahead incoming shots are followed; 0 no dodging
  int dodge_chance;  // per cent of the shots coming at it that it notices
  bool hide;         // goes into a bush when hurt
  bool lookahead;    // plans on a copy of the world
};
constexpr Level kLevel[kLevels] = {
    {45, 6, 4, 5, 35, 140, false, 210, 6, 35, 35, 0, 0, false, false},
    {24, 4, 4, 5, 20, 60, true, 280, 6, 40, 40, 30, 75, true, false},
    {10, 2, 2, 2, 0, 0, true, 0, 0, 0, 0, 45, 100, true, false},
    {2, 2, 2, 0, 0, 0, true, 0, 0, 0, 0, 45, 100, true, true},
};

// ---- The battlefield as the computer reads it, once per round ----------------------

// Tank positions on a grid of 2 pixels: x = 1 + 2i, y = 26 + 2j covers every place
// inside the border walls.
constexpr int kGrid = 2, NX = 150, NY = 77;
int16_t cellx(int i) { return int16_t(1 + kGrid * i); }
int16_t celly(int j) { return int16_t(26 + kGrid * j); }

struct Terrain {
  uint64_t key = 0;
  bool built = false;
  uint8_t block[W * H];  // some wall in use: what the tanks' masks are tested against
  uint8_t stop[W * H];   // a projectile's wall loop meets a wall here (it ends without rebounds)
  uint8_t edge[W * H];   // the rebound the loop gives here with rebounds on, 0 none
  int32_t sum[(W + 1) * (H + 1)];
  uint8_t free[NX * NY];
};
Terrain terrain;

uint64_t walls_key() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int v) {
    h ^= uint64_t(uint16_t(v));
    h *= 1099511628211ull;
  };
  int end = std::min(Map.walls + 3, MAXWALLS - 1);
  mix(end);
  for (int k = 0; k <= end; ++k) {
    const Wall& w = wall[k];
    mix(w.kaytossa), mix(w.x), mix(w.y), mix(w.x2), mix(w.y2);
  }
  return h;
}

// Whether the 16 x 16 square of a tank's mask at (x, y) is clear of walls: then no
// hull picture of any direction touches one there.
bool square_free(int x, int y) {
  int x1 = x + 2, y1 = y + 2, x2 = x + 18, y2 = y + 18;  // half open
  if (x1 < 0 || y1 < 0 || x2 > W || y2 > H) return false;
  const int32_t* s = terrain.sum;
  return s[y2 * (W + 1) + x2] - s[y1 * (W + 1) + x2] - s[y2 * (W + 1) + x1] + s[y1 * (W + 1) + x1] == 0;
}

void build_terrain(uint64_t key) {
  Terrain& t = terrain;
  t.key = key;
  t.built = true;
  std::memset(t.block, 0, sizeof t.block);
  std::memset(t.stop, 0, sizeof t.stop);
  std::memset(t.edge, 0, sizeof t.edge);
  int end = std::min(Map.walls + 3, MAXWALLS - 1);
  bool loop_open = true;  // the projectiles' loop stops at the first entry not in use
  for (int k = 0; k <= end; ++k) {
    const Wall& w = wall[k];
    if (w.kaytossa == 0) {
      loop_open = false;
      continue;
    }
    for (int y = std::max<int>(0, w.y); y <= std::min<int>(H - 1, w.y2); ++y)
      for (int x = std::max<int>(0, w.x); x <= std::min<int>(W - 1, w.x2); ++x) {
        int p = y * W + x;
        t.block[p] = 1;
        if (!loop_open) continue;
        t.stop[p] = 1;
        if (t.edge[p] == 0) t.edge[p] = uint8_t(w.edge(int16_t(x), int16_t(y)));
      }
  }
  for (int y = 0; y <= H; ++y)
    for (int x = 0; x <= W; ++x) {
      int32_t v = (x > 0 && y > 0) ? t.block[(y - 1) * W + (x - 1)] : 0;
      int32_t up = y > 0 ? t.sum[(y - 1) * (W + 1) + x] : 0;
      int32_t left = x > 0 ? t.sum[y * (W + 1) + x - 1] : 0;
      int32_t diag = (x > 0 && y > 0) ? t.sum[(y - 1) * (W + 1) + x - 1] : 0;
      t.sum[y * (W + 1) + x] = v + up + left - diag;
    }
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i) t.free[j * NX + i] = square_free(cellx(i), celly(j)) ? 1 : 0;
}

// ---- Small geometry ----------------------------------------------------------------

Tank& tank_of(int p) { return p == 0 ? player1 : p == 1 ? player2 : player3; }

bool alive(int p) { return tank_of(p).energia > 0 && (p != 2 || Player3 == 1); }

// The nearest of the 24 directions (clockwise from up) from (dx, dy).
int16_t dir_to(double dx, double dy) {
  double a = std::atan2(dx, -dy) * 180.0 / 3.14159265358979;
  int d = int(std::lround(a / 15.0));
  return int16_t(((d % 24) + 24) % 24);
}

// Signed turn from a to b, -11 ... 12.
int turn_between(int a, int b) {
  int d = ((b - a) % 24 + 24) % 24;
  return d > 12 ? d - 24 : d;
}

bool in_hitbox(int tx, int ty, int x, int y) { return tx + 2 < x && x < tx + 18 && ty + 2 < y && y < ty + 18; }

bool mine_under(int tx, int ty, const Miina& m) { return tx + 3 < m.x && m.x < tx + 17 && ty + 3 < m.y && m.y < ty + 17; }

// A tank in a bush is covered by it, as the frame draws bushes over the tanks in them.
bool in_bush(const Tank& t) {
  if (Usebush != 1) return false;
  for (int b = 0; b < Map.bushes; ++b) {
    const Pensas& p = pensas[b];
    if (p.kaytossa != 0 && p.x < t.x + 20 && p.x + 20 > t.x && p.y < t.y + 20 && p.y + 20 > t.y) return true;
  }
  return false;
}

// A projectile under a bush that the frame redraws is not seen.
bool shot_hidden(const Ammus& a) {
  if (Usebush != 1) return false;
  for (int b = 0; b < Map.bushes; ++b) {
    const Pensas& p = pensas[b];
    if (p.kaytossa == 0 || a.x < p.x || a.x >= p.x + 20 || a.y <= p.y || a.y > p.y + 20) continue;
    for (int q = 0; q < 3; ++q) {
      const Tank& t = tank_of(q);
      if (alive(q) && p.x < t.x + 20 && p.x + 20 > t.x && p.y < t.y + 20 && p.y + 20 > t.y) return true;
    }
  }
  return false;
}

bool mines_seen() { return Usemine == 1; }

// Whether a tank at (x, y) is safe from the mines a person sees, with a margin.
bool mine_free(int x, int y, int margin) {
  if (!mines_seen()) return true;
  for (int i = 0; i < Map.mines; ++i) {
    const Miina& m = miina[i];
    if (m.kaytossa == 0) continue;
    if (x + 3 - margin < m.x && m.x < x + 17 + margin && y + 3 - margin < m.y && m.y < y + 17 + margin) return false;
  }
  return true;
}

// The hull mask of direction dir at (x, y) against the walls, as the tank tests it.
bool mask_touches(const Tank& t, int16_t dir, int x, int y) {
  if (square_free(x, y)) return false;
  const uint8_t* mask = t.tank[dir];
  for (int c = 2; c <= 17; ++c)
    for (int r = 2; r <= 17; ++r) {
      if (mask[r * 20 + c] == 0) continue;
      int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= W || py >= H) continue;
      if (terrain.block[py * W + px]) return true;
    }
  return false;
}

// ---- Projectiles as the computer follows them ---------------------------------------

struct Shot {
  int16_t x, y, dir, moveindex, lentomatka;
  uint8_t tyyppi;
  bool flying;
  bool burst;  // a grenade that burst in this frame, at (x, y)
};

void rebound(Shot& s, int suunta) {
  if (suunta <= 2) {
    s.dir = int16_t(((12 - s.dir) % 24 + 24) % 24);
    s.y = int16_t(s.y + (suunta == 1 ? -1 : 1));
  } else {
    s.dir = int16_t((24 - s.dir) % 24);
    s.x = int16_t(s.x + (suunta == 3 ? -1 : 1));
  }
}

// One frame of a projectile's flight, as the frame moves it. A grenade's burst ends it
// here and marks the point; its fragments are followed by the caller.
void fly(Shot& s, bool rebounds_counted) {
  for (int k = 0; k < Bulletspeed; ++k) {
    if (s.x > 319 || s.y > 199 || s.x < 1 || s.y < 25 || s.lentomatka >= Maxrange) {
      s.flying = false;
      return;
    }
    if (s.tyyppi == 1 && s.lentomatka == 150) {
      s.flying = false;
      s.burst = true;
      return;
    }
    step(s.dir, s.x, s.y, s.moveindex);
    if (s.x >= 0 && s.y >= 0 && s.x < W && s.y < H) {
      int p = s.y * W + s.x;
      if (Kimmotus == 0) {
        if (terrain.stop[p]) {
          s.flying = false;
          return;
        }
      } else if (terrain.edge[p]) {
        if (!rebounds_counted) {
          s.flying = false;
          return;
        }
        rebound(s, terrain.edge[p]);
      }
    }
    s.lentomatka = int16_t(s.lentomatka + 1);
  }
}

// Ticks of Timer in the next k frames, with `phase` frames gone since the last tick.
int ticks_in(int phase, int k) { return int((int64_t(phase + k) * 182065) / 700860 - (int64_t(phase) * 182065) / 700860); }

}  // namespace

// ---- The bot -----------------------------------------------------------------------

uint32_t Bot::rnd() {
  state_ = state_ * 1103515245u + 12345u;
  return state_ >> 8;
}

void Bot::start(int player, int level, uint32_t seed) {
  *this = Bot{};
  player_ = std::clamp(player, 0, 2);
  level_ = std::clamp(level, 0, kLevels - 1);
  seed_ = seed * 2654435761u + uint32_t(player_) * 97u + 1u;
  state_ = seed_;
}

void Bot::newround() {
  for (int p = 0; p < 3; ++p) {
    seen_[p] = Sighting{};
    for (Sighting& s : history_[p]) s = Sighting{};
  }
  // Where the map puts a tank that starts out of sight.
  const int16_t sx[3] = {Map.p1x, Map.p2x, Map.p3x}, sy[3] = {Map.p1y, Map.p2y, Map.p3y};
  for (int p = 0; p < 3; ++p) seen_[p] = Sighting{true, sx[p], sy[p], 0, 0, 0, 0, frame_, tank_of(p).energia};
  start_energy_ = std::max<int>(1, tank_of(player_).energia);
  hide_left_ = 8 * 70;
  wander_left_ = 0;
  idle_frames_ = 0;
  for (int& b : blind_shots_) b = 0;
  no_line_frames_ = 0;
  vantage_left_ = 0;
  last_line_ = -1000;
  engaged_ = -1000;
  last_hit_ = -1000;
  target_energy_ = 0;
  hold_left_ = 0;
  held_ = 0;
  since_direct_ = 0;
  burst_shots_ = 0;
  rest_until_ = 0;
  last_shots_ = tank_of(player_).laukaukset;
  override_left_ = 0;
  stuck_frames_ = 0;
  escape_left_ = 0;
  plan_x_ = -100;
  open_mines_ = -1;
  stage_ = 0;
  std::fill(std::begin(dist_), std::end(dist_), int16_t(-1));
}

void Bot::observe() {
  for (int p = 0; p < 3; ++p) {
    if (p == player_) continue;
    const Tank& t = tank_of(p);
    Sighting& s = history_[p][frame_ % kHistory];
    s = seen_[p];
    // A hidden tank that loses energy on the status line is still where the shots went.
    if (s.known && t.energia < s.energia) s.frame = frame_, blind_shots_[p] = 0;
    s.energia = t.energia;
    if (alive(p) && !in_bush(t)) {
      s.known = true;
      s.x = t.x, s.y = t.y, s.tankDir = t.tankDir, s.canDir = t.canDir, s.frame = frame_;
      const Sighting& old = history_[p][(frame_ + kHistory - 12) % kHistory];
      if (old.known && old.frame == frame_ - 12) {
        s.vx = float(s.x - old.x) / 12.0f;
        s.vy = float(s.y - old.y) / 12.0f;
      } else {
        s.vx = s.vy = 0;
      }
    } else {
      s.vx = s.vy = 0;  // out of sight: stays where last seen
      // A shot coming out of a bush gives away the tank in it: traced back along its
      // straight flight to where it left.
      for (int i = 0; alive(p) && i < t.maxammo; ++i) {
        const Ammus& a = t.ammus[i];
        if (a.lennossa == 0 || a.lentomatka > 30 || shot_hidden(a)) continue;
        if (std::max(std::abs(a.x - a.tx), std::abs(a.y - a.ty)) != a.lentomatka) continue;  // rebounded
        s.known = true;
        s.x = int16_t(a.tx - 10), s.y = int16_t(a.ty - 10), s.frame = frame_;
        break;
      }
    }
    seen_[p] = s;
  }
}

// What reaction time lets the bot act on: the sighting of a few frames ago.
const Sighting& Bot::view(int p) const {
  int lag = std::min(kLevel[level_].reaction, kHistory - 1);
  const Sighting& s = history_[p][(frame_ + kHistory - lag) % kHistory];
  return s.known ? s : seen_[p];
}

int Bot::choose_target() const {
  const Tank& me = tank_of(player_);
  int best = -1;
  double bestd = 1e18;
  for (int p = 0; p < 3; ++p) {
    if (p == player_ || !alive(p)) continue;
    const Sighting& s = view(p);
    if (!s.known) continue;
    double d = std::hypot(s.x - me.x, s.y - me.y);
    if (d < bestd) bestd = d, best = p;
  }
  return best;
}

bool Bot::step_safe(int16_t dir, bool back) const {
  const Tank& me = tank_of(player_);
  int16_t x = me.x, y = me.y, mi = me.moveindex;
  step(back ? int16_t((dir + 12) % 24) : dir, x, y, mi);
  if (mask_touches(me, me.tankDir, x, y)) return false;
  // A mine already under the tank (it stood there from the start) does not forbid leaving it.
  if (mines_seen())
    for (int i = 0; i < Map.mines; ++i) {
      const Miina& m = miina[i];
      if (m.kaytossa != 0 && mine_under(x, y, m) && !mine_under(me.x, me.y, m)) return false;
    }
  return true;
}

int Bot::cell_near(int x, int y, int radius) const {
  int ci = std::clamp((x - 1 + kGrid / 2) / kGrid, 0, NX - 1);
  int cj = std::clamp((y - 26 + kGrid / 2) / kGrid, 0, NY - 1);
  int best = -1, bestd = 1 << 30;
  for (int j = std::max(0, cj - radius); j <= std::min(NY - 1, cj + radius); ++j)
    for (int i = std::max(0, ci - radius); i <= std::min(NX - 1, ci + radius); ++i) {
      if (!open_[j * NX + i]) continue;
      int d = (i - ci) * (i - ci) + (j - cj) * (j - cj);
      if (d < bestd) bestd = d, best = j * NX + i;
    }
  return best;
}

// Breadth first over the open grid from one cell, a bounded number of cells a frame so
// that no frame stalls; diagonals only where both sides are open, so that the hull does
// not clip a corner. True when the search is complete.
void Bot::search_from(int from) {
  std::fill(std::begin(work_), std::end(work_), int16_t(-1));
  qhead_ = qtail_ = 0;
  if (from < 0) return;
  work_[from] = 0;
  queue_[qtail_++] = int16_t(from);
}

bool Bot::search_on(int budget) {
  while (qhead_ < qtail_ && budget-- > 0) {
    int c = queue_[qhead_++];
    int ci = c % NX, cj = c / NX;
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        int ni = ci + di, nj = cj + dj;
        if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= NX || nj >= NY) continue;
        int n = nj * NX + ni;
        if (!open_[n] || work_[n] >= 0) continue;
        if (di != 0 && dj != 0 && !(open_[cj * NX + ni] && open_[nj * NX + ci])) continue;
        work_[n] = int16_t(work_[c] + 1);
        queue_[qtail_++] = int16_t(n);
      }
  }
  return qhead_ >= qtail_;
}

// Distances over the grid to the goal, for the hull's shortest way around walls and the
// mines in sight. When no way leads there, the goal becomes the place of the tank's own
// part of the field nearest to it, so that it gets as close as the walls let it. The
// search runs over a few frames; meanwhile the tank follows the distances it has.
void Bot::plan_paths(int16_t gx, int16_t gy) {
  constexpr int kBudget = 2000;
  const Tank& me = tank_of(player_);
  int mines = 0;
  if (mines_seen())
    for (int i = 0; i < Map.mines; ++i) mines += miina[i].kaytossa != 0;
  bool reopen = mines != open_mines_ || terrain.key != open_key_;
  if (reopen) {
    open_mines_ = mines, open_key_ = terrain.key;
    // Each mine in sight closes the places from which it would lie under the hull.
    std::memcpy(open_, terrain.free, sizeof open_);
    for (int i = 0; mines_seen() && i < Map.mines; ++i) {
      const Miina& m = miina[i];
      if (m.kaytossa == 0) continue;
      for (int j = std::max(0, (m.y - 16 - 26 + 1) / kGrid); j < NY && celly(j) <= m.y - 4; ++j)
        for (int k = std::max(0, (m.x - 16 - 1 + 1) / kGrid); k < NX && cellx(k) <= m.x - 4; ++k)
          if (celly(j) >= m.y - 16 && cellx(k) >= m.x - 16) open_[j * NX + k] = 0;
    }
    stage_ = 0;
  }
  if (stage_ == 0) {
    if (!reopen && std::abs(gx - plan_x_) <= 6 && std::abs(gy - plan_y_) <= 6 && frame_ - dist_frame_ < 105) return;
    plan_x_ = gx, plan_y_ = gy, dist_frame_ = frame_;
    search_from(cell_near(gx, gy, NX));
    stage_ = 1;
  }
  if (!search_on(kBudget)) return;
  if (stage_ == 1) {
    int mine = cell_near(me.x, me.y, 3);
    if (mine >= 0 && work_[mine] < 0) {
      search_from(mine);  // where this tank can go at all
      stage_ = 2;
      return;
    }
  } else if (stage_ == 2) {
    int best = -1;
    long bestd = 1L << 40;
    for (int c = 0; c < kCells; ++c) {
      if (work_[c] < 0) continue;
      long dx = cellx(c % NX) - plan_x_, dy = celly(c / NX) - plan_y_;
      long d = dx * dx + dy * dy;
      if (d < bestd) bestd = d, best = c;
    }
    search_from(best);
    stage_ = 3;
    return;
  }
  std::memcpy(dist_, work_, sizeof dist_);
  stage_ = 0;
}

bool Bot::segment_clear(int x0, int y0, int x1, int y1) const {
  int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 2 + 1;
  for (int k = 1; k <= n; ++k) {
    int x = x0 + (x1 - x0) * k / n, y = y0 + (y1 - y0) * k / n;
    if (!square_free(x, y) || !mine_free(x, y, 1)) return false;
  }
  return true;
}

// Steers towards the goal along the distances: the heading to the furthest point down
// the way that the hull can reach in a straight line. -1 when there, or no way.
int Bot::heading_to_goal() const {
  const Tank& me = tank_of(player_);
  int cur = -1, curd = 1 << 30;
  int ci = std::clamp((me.x - 1 + kGrid / 2) / kGrid, 0, NX - 1);
  int cj = std::clamp((me.y - 26 + kGrid / 2) / kGrid, 0, NY - 1);
  for (int j = std::max(0, cj - 3); j <= std::min(NY - 1, cj + 3); ++j)
    for (int i = std::max(0, ci - 3); i <= std::min(NX - 1, ci + 3); ++i) {
      int c = j * NX + i;
      if (dist_[c] < 0) continue;
      int score = dist_[c] * 2 + std::abs(i - ci) + std::abs(j - cj);
      if (score < curd) curd = score, cur = c;
    }
  if (cur < 0) return -1;
  auto near = [&me](int c, int by) {
    return std::abs(cellx(c % NX) - me.x) <= by && std::abs(celly(c / NX) - me.y) <= by;
  };
  if (dist_[cur] == 0 && near(cur, 1)) return -1;
  int target = cur;
  if (near(cur, 1) || segment_clear(me.x, me.y, cellx(cur % NX), celly(cur / NX))) {
    // Down the distances, as far as a straight line from the tank stays clear.
    int c = cur;
    for (int n = 0; n < 24 && dist_[c] > 0; ++n) {
      int ci2 = c % NX, cj2 = c / NX, next = -1;
      for (int dj = -1; dj <= 1 && next < 0; ++dj)
        for (int di = -1; di <= 1; ++di) {
          int ni = ci2 + di, nj = cj2 + dj;
          if (ni < 0 || nj < 0 || ni >= NX || nj >= NY) continue;
          int m = nj * NX + ni;
          if (dist_[m] >= 0 && dist_[m] == dist_[c] - 1) {
            next = m;
            break;
          }
        }
      if (next < 0) break;
      c = next;
      if (segment_clear(me.x, me.y, cellx(c % NX), celly(c / NX)))
        target = c;
      else if (n > 3)
        break;
    }
  }
  int dx = cellx(target % NX) - me.x, dy = celly(target / NX) - me.y;
  if (dx == 0 && dy == 0) return -1;
  return dir_to(dx, dy);
}

// Drives along heading h: forward or backward, whichever needs the fewer turns; the hull
// turn it needs goes into *turn (-1, 0, +1). Returns the movement bits.
uint8_t Bot::drive(int h, int* turn) {
  const Tank& me = tank_of(player_);
  *turn = 0;
  if (h < 0) return 0;
  int tf = turn_between(me.tankDir, h);
  int tb = turn_between(me.tankDir, (h + 12) % 24);
  bool back = std::abs(tb) + 2 < std::abs(tf);
  int t = back ? tb : tf;
  if (t != 0) *turn = t > 0 ? 1 : -1;
  if (std::abs(t) > 1) return 0;
  return back ? controls::kBack : controls::kForward;
}

// The first frame at which a shot in direction d from the tank's centre hits an enemy as
// the bot expects it to stand, or -1. A shot that would first hit its own tank counts as none.
int Bot::shot_hits(int16_t ox, int16_t oy, int16_t d, const Aim* aims, int naims, int max_frames,
                   bool rebounds) const {
  const Tank& me = tank_of(player_);
  Shot s{int16_t(ox + 10), int16_t(oy + 10), d, 0, 0, me.ase == 1 ? uint8_t(1) : uint8_t(0), true, false};
  if (me.ase == 3) s.tyyppi = 0;  // followed straight; steering is done in flight
  for (int f = 0; f < max_frames; ++f) {
    fly(s, rebounds);
    if (s.burst) {
      // The eleven fragments from the burst point, with a fresh range. They spread apart
      // fast: only a burst close to the target counts, so that one far off is closed in on.
      int spread = 30 / std::max<int>(1, Bulletspeed) + 1;
      for (int a = 1; a <= 11; ++a) {
        Shot g{s.x, s.y, int16_t(2 * a), 0, 0, 0, true, false};
        for (int k = f + 1; k < f + 1 + spread && g.flying; ++k) {
          fly(g, rebounds);
          if (!g.flying) break;
          for (int i = 0; i < naims; ++i)
            if (in_hitbox(int(aims[i].x + aims[i].vx * k), int(aims[i].y + aims[i].vy * k), g.x, g.y)) return k;
        }
      }
      return -1;
    }
    if (!s.flying) return -1;
    if (Suicide == 1 && s.lentomatka > 10 && in_hitbox(ox, oy, s.x, s.y)) return -1;
    for (int i = 0; i < naims; ++i)
      if (in_hitbox(int(aims[i].x + aims[i].vx * f), int(aims[i].y + aims[i].vy * f), s.x, s.y)) return f;
  }
  return -1;
}

// Threats: the projectiles in sight that can hit this tank, followed `frames` ahead;
// for standing, driving forward and driving back over that time, how many hit.
int Bot::dodge(uint8_t wanted) {
  const Tank& me = tank_of(player_);
  int frames = kLevel[level_].dodge_frames;
  threats_ = 0;
  if (frames == 0) return -1;
  static int16_t px[kMaxThreats][64], py[kMaxThreats][64];
  int n = 0;
  for (int p = 0; p < 3 && n < kMaxThreats; ++p) {
    const Tank& t = tank_of(p);
    for (int i = 0; i < t.maxammo && n < kMaxThreats; ++i) {
      const Ammus& a = t.ammus[i];
      if (a.lennossa == 0 || shot_hidden(a)) continue;
      if (p == player_ && Suicide != 1) continue;
      if (std::abs(a.x - me.x - 10) > 200 || std::abs(a.y - me.y - 10) > 200) continue;
      Shot s{a.x, a.y, a.dir, a.moveindex, a.lentomatka, a.tyyppi == 1 ? uint8_t(1) : uint8_t(0), true, false};
      bool near = false;
      for (int f = 0; f < frames; ++f) {
        if (s.flying) fly(s, true);
        bool live = s.flying && !(p == player_ && s.lentomatka <= 10);
        px[n][f] = live ? s.x : int16_t(-1000);
        py[n][f] = s.y;
        near |= live && std::abs(s.x - me.x - 10) < 40 && std::abs(s.y - me.y - 10) < 40;
      }
      if (near) threat_slot_[n++] = int16_t(p * MAXAMMO + i);
    }
  }
  // Each new volley is noticed or not, once.
  if (n > 0 && threats_ == 0) noticed_ = kLevel[level_].dodge_chance >= 100 || int(rnd() % 100u) < kLevel[level_].dodge_chance;
  threats_ = n;
  if (n == 0 || !noticed_) return -1;
  int phase = frame_ - timer_changed_;
  int best = -1, besthits = 1 << 30;
  const uint8_t moves[3] = {uint8_t(wanted & (controls::kForward | controls::kBack)), controls::kForward,
                            controls::kBack};
  for (int m = 0; m < 3; ++m) {
    int16_t x = me.x, y = me.y, mi = me.moveindex;
    int hits = 0, done = 0;
    for (int f = 0; f < frames; ++f) {
      for (int k = ticks_in(phase, f + 1) - done; k > 0 && moves[m] != 0; --k) {
        int16_t nx = x, ny = y, nmi = mi;
        step((moves[m] & controls::kBack) ? int16_t((me.tankDir + 12) % 24) : me.tankDir, nx, ny, nmi);
        mi = nmi;
        if (!mask_touches(me, me.tankDir, nx, ny) && mine_free(nx, ny, 0)) x = nx, y = ny;
      }
      done = ticks_in(phase, f + 1);
      for (int i = 0; i < n; ++i)
        if (px[i][f] != -1000 && in_hitbox(x, y, px[i][f], py[i][f])) ++hits;
    }
    if (hits < besthits) besthits = hits, best = m;
  }
  if (best <= 0) return -1;
  return moves[best];
}

// The top level's look-ahead: on a copy of the world in which the others stand and press
// nothing, each of a few plans of driving and turning is
// played some frames on with the simulation-only frame; the plan that loses the least
// energy and keeps on the way wins. The world is put back bit for bit.
// All of the world but the tanks' pictures, which no frame changes: the copy a plan
// starts from, cheaper than the whole.
void copy_moving(World& to, const World& from) {
  constexpr size_t pictures = offsetof(Tank, tank), after = offsetof(Tank, tankDir);
  Tank* t[3] = {&to.player1, &to.player2, &to.player3};
  const Tank* f[3] = {&from.player1, &from.player2, &from.player3};
  for (int p = 0; p < 3; ++p) {
    std::memcpy(reinterpret_cast<char*>(t[p]), reinterpret_cast<const char*>(f[p]), pictures);
    std::memcpy(reinterpret_cast<char*>(t[p]) + after, reinterpret_cast<const char*>(f[p]) + after, sizeof(Tank) - after);
  }
  constexpr size_t rest = offsetof(World, wall);
  std::memcpy(reinterpret_cast<char*>(&to) + rest, reinterpret_cast<const char*>(&from) + rest, sizeof(World) - rest);
}

uint8_t Bot::lookahead(uint8_t wanted) {
  static World saved, base;
  constexpr int kFrames = 30, kHeld = 14;
  std::memcpy(&saved, &world, sizeof(World));
  std::memcpy(&base, &world, sizeof(World));
  {
    // The others are guessed to stand and press nothing, so they take no part but their
    // shots already in flight; the explosion is only seen, so it is left out. What is
    // not seen is not in the copy: shots under a bush, the battle's generator.
    // Of the shots in flight only those that come near are followed: the threats.
    Tank* tanks[3] = {&base.player1, &base.player2, &base.player3};
    for (int p = 0; p < 3; ++p) {
      if (p != player_) tanks[p]->energia = 0;
      for (Ammus& a : tanks[p]->ammus) a.lennossa = 0;
    }
    const Tank* real[3] = {&player1, &player2, &player3};
    for (int k = 0; k < threats_; ++k) {
      int p = threat_slot_[k] / MAXAMMO, i = threat_slot_[k] % MAXAMMO;
      tanks[p]->ammus[i].lennossa = real[p]->ammus[i].lennossa;
    }
    base.explotion.toiminnassa = 0;
    base.random_state = rnd();
  }
  using namespace controls;
  const uint8_t plans[7] = {0, kForward, kBack, kForward | kLeft, kForward | kRight, kBack | kLeft, kBack | kRight};
  int phase = frame_ - timer_changed_;
  int32_t timer0 = Timer;
  int best = -1;
  long bestscore = 0, wantedscore = 0;
  for (int plan = -1; plan < 7; ++plan) {
    uint8_t c = plan < 0 ? uint8_t(wanted & ~kFire) : plans[plan];
    if (plan >= 0 && c == (wanted & ~kFire)) continue;
    copy_moving(world, base);
    Tank& me = tank_of(player_);
    int16_t e0 = me.energia;
    for (int f = 0; f < kFrames && me.energia > 0; ++f) {
      FrameInput in{};
      in.controls[player_] = f < kHeld ? c : uint8_t(c & ~(kLeft | kRight));
      Timer = timer0 + ticks_in(phase, f + 1);
      simulate_frame(in);
    }
    int cell = std::clamp((me.y - 26 + 1) / kGrid, 0, NY - 1) * NX + std::clamp((me.x - 1 + 1) / kGrid, 0, NX - 1);
    long way = dist_[cell] >= 0 ? dist_[cell] : 400;
    long score = long(e0 - me.energia) * 1000 + way * 4 + (plan < 0 ? 0 : 3);
    if (plan < 0) wantedscore = score;
    if (best < -1 || plan < 0 || score < bestscore) bestscore = score, best = plan;
  }
  std::memcpy(&world, &saved, sizeof(World));
  if (best < 0 || bestscore + 500 > wantedscore) return 0xFF;  // the wanted plan is as good
  return plans[best];
}

uint8_t Bot::think() {
  using namespace controls;
  ++frame_;
  if (Timer != last_timer_) {
    if (last_timer_ < 0 || Timer < last_timer_) newround();
    last_timer_ = Timer;
    timer_changed_ = frame_;
  }
  uint64_t key = walls_key();
  if (!terrain.built || terrain.key != key) build_terrain(key);
  observe();
  if (!alive(player_)) return 0;
  const Tank& me = tank_of(player_);
  const Level& L = kLevel[level_];

  // Its own shots, as the status line counts them: a burst ends in a rest.
  if (me.laukaukset != last_shots_) {
    if (me.laukaukset > last_shots_ && L.burst > 0 && ++burst_shots_ >= L.burst) {
      burst_shots_ = 0;
      rest_until_ = frame_ + L.rest_min + int(rnd() % uint32_t(L.rest_spread + 1));
    }
    last_shots_ = me.laukaukset;
  }
  bool resting = frame_ < rest_until_;

  if (hold_left_ > 0) {
    --hold_left_;
    uint8_t c = held_;
    // A slow decision turns a step and then looks again.
    if (L.think_every - 1 - hold_left_ >= L.turn_hold) c &= uint8_t(~(kLeft | kRight));
    if (resting) c &= uint8_t(~kFire);
    // One shot a decision at the levels that rest between bursts.
    if (L.burst > 0 && me.laukaukset != held_shots_) c &= uint8_t(~kFire), held_ &= uint8_t(~kFire);
    // Held controls are checked every frame: no step into a wall or a mine in sight.
    if ((c & kForward) && !step_safe(me.tankDir, false)) c &= uint8_t(~kForward);
    if ((c & kBack) && !step_safe(me.tankDir, true)) c &= uint8_t(~kBack);
    return c;
  }
  hold_left_ = L.think_every - 1;
  held_shots_ = me.laukaukset;

  uint8_t out = 0;
  int target = choose_target();
  bool hurt = L.hide && me.energia * 100 <= start_energy_ * 35;

  // ---- Aim: every direction followed to its first hit ----
  int hitdir = -1, hit_frame = -1;
  bool solution = false;
  bool rebound_line = false;
  Aim aims[2];
  int naims = 0;
  int max_frames = 0;
  if (target >= 0) {
    for (int p = 0; p < 3; ++p) {
      if (p == player_ || !alive(p)) continue;
      const Sighting& s = view(p);
      if (!s.known) continue;
      int lag = frame_ - s.frame;
      float vx = L.lead ? s.vx : 0, vy = L.lead ? s.vy : 0;
      aims[naims++] = Aim{float(s.x + aim_dx_) + vx * lag, float(s.y + aim_dy_) + vy * lag, vx, vy};
    }
    max_frames = std::min<int>(Maxrange, 400) / std::max<int>(1, Bulletspeed) + 2;
    if (me.ase == 1) max_frames = std::min(max_frames, 150 / std::max<int>(1, Bulletspeed) + 2);
    // Nearest the cannon first: the first direction that hits is the one to turn to.
    // Straight lines first; rebounds only at the levels that see them, or when no straight
    // line has shown itself for long.
    // A level that always counts rebounds takes the nearest line of either kind.
    for (int pass = L.rebound_after == 0 ? 1 : 0; pass < 2 && hitdir < 0; ++pass) {
      bool rb = pass == 1;
      if (rb && !(L.rebound_after >= 0 && since_direct_ >= L.rebound_after)) break;
      for (int k = 0; k < 24 && hitdir < 0; ++k) {
        int d = (me.canDir + ((k & 1) ? (k + 1) / 2 : 24 - k / 2)) % 24;
        int f = shot_hits(me.x, me.y, int16_t(d), aims, naims, max_frames, rb);
        if (f >= 0) hitdir = d, rebound_line = rb, hit_frame = f;
      }
    }
    solution = hitdir >= 0;
  }
  if (target < 0 || (solution && !rebound_line))
    since_direct_ = 0;
  else
    since_direct_ += L.think_every;
  bool rebounds_now = L.rebound_after >= 0 && since_direct_ >= L.rebound_after;

  // ---- Steering a steered shot once it follows the cannon ----
  int steer = -1;
  if (me.ase == 3 && target >= 0)
    for (int i = 0; i < me.maxammo; ++i) {
      const Ammus& a = me.ammus[i];
      if (a.lennossa != 0 && a.tyyppi == 3 && a.lentomatka > 90) {
        const Sighting& s = view(target);
        steer = dir_to(s.x + 10 - a.x, s.y + 10 - a.y);
        break;
      }
    }

  // ---- Where to go ----
  int16_t gx = -1, gy = -1;
  bool hiding = false;
  // Hurt, it takes cover in a bush for a while, not for good: two hidden tanks would
  // wait for each other to the end of time.
  if (hurt && hide_left_ > 0) {
    int bestd = 1 << 30;
    for (int b = 0; b < Map.bushes; ++b) {
      const Pensas& p = pensas[b];
      if (p.kaytossa == 0 || Usebush != 1) continue;
      // The open grid place nearest the bush from which the hull lies under it.
      for (int j = 0; j < NY; ++j) {
        if (std::abs(celly(j) - p.y) > 10) continue;
        for (int i = std::max(0, (p.x - 11) / kGrid); i < std::min(NX, (p.x + 12) / kGrid); ++i) {
          if (std::abs(cellx(i) - p.x) > 10 || !terrain.free[j * NX + i]) continue;
          if (!mine_free(cellx(i), celly(j), 2)) continue;
          int d = (cellx(i) - me.x) * (cellx(i) - me.x) + (celly(j) - me.y) * (celly(j) - me.y) +
                  4 * ((cellx(i) - p.x) * (cellx(i) - p.x) + (celly(j) - p.y) * (celly(j) - p.y));
          if (d < bestd) bestd = d, gx = cellx(i), gy = celly(j);
        }
      }
    }
    hiding = gx >= 0;
    if (hiding) hide_left_ -= L.think_every;
  }
  if (!hiding && target >= 0) {
    const Sighting& s = view(target);
    gx = s.x, gy = s.y;
    // Gone from where it was last seen: forgotten, until it shows itself again.
    if ((frame_ - s.frame > 420 && std::abs(me.x - s.x) < 14 && std::abs(me.y - s.y) < 14) ||
        blind_shots_[target] > 240) {
      seen_[target].known = false;
      for (Sighting& h : history_[target]) h.known = false;
      blind_shots_[target] = 0;
    }
  }
  // No line from here for a while: one place of the tank's own part of the field a
  // decision is tried for a shot that hits, and the first found is where it goes.
  if (solution || target < 0) {
    no_line_frames_ = 0;
    vantage_left_ = 0;
  } else {
    no_line_frames_ += L.think_every;
    if (no_line_frames_ > 105 && vantage_left_ <= 0 && naims > 0) {
      int c = int(rnd() % uint32_t(kCells));
      if (dist_[c] >= 0) {
        int16_t vx = cellx(c % NX), vy = celly(c / NX);
        Aim still[2];
        for (int i = 0; i < naims; ++i) still[i] = Aim{aims[i].x, aims[i].y, 0, 0};
        for (int d = 0; d < 24; ++d)
          if (shot_hits(vx, vy, int16_t(d), still, naims, max_frames, rebounds_now) >= 0) {
            vantage_x_ = vx, vantage_y_ = vy, vantage_left_ = 700;
            wander_left_ = 0;
            break;
          }
      }
    }
  }
  if (vantage_left_ > 0 && !hiding) {
    vantage_left_ -= L.think_every;
    gx = vantage_x_, gy = vantage_y_;
    if (me.x == vantage_x_ && me.y == vantage_y_) vantage_left_ = std::min(vantage_left_, 70);
  }
  // Nothing to go for, or standing idle too long: somewhere else on the field.
  if (!hiding && !solution && vantage_left_ <= 0 && (target < 0 || idle_frames_ > 280) && wander_left_ <= 0) {
    // Any open place; where none can be reached, the paths lead as near as they can.
    for (int tries = 0; tries < 50; ++tries) {
      int c = int(rnd() % uint32_t(kCells));
      if (!terrain.free[c]) continue;
      wander_x_ = cellx(c % NX), wander_y_ = celly(c / NX);
      wander_left_ = 420;
      break;
    }
    idle_frames_ = 0;
  }
  if (wander_left_ > 0) {
    wander_left_ -= L.think_every;
    if (solution || std::abs(me.x - wander_x_) + std::abs(me.y - wander_y_) < 4) wander_left_ = 0;
    if (!hiding && wander_left_ > 0) gx = wander_x_, gy = wander_y_;
  }
  int turn = 0;
  uint8_t move = 0;
  bool arrived = hiding && in_bush(me);
  // Where a shot lined up a moment ago it waits for the next: this shot's aim error
  // may have lost the line, the next one's may find it.
  // A line that has hit nothing for seconds is no reason to stand: it moves on while
  // it shoots.
  if (target >= 0) {
    if (tank_of(target).energia < target_energy_) last_hit_ = frame_;
    target_energy_ = tank_of(target).energia;
  }
  if (solution && frame_ - last_line_ > 105) engaged_ = frame_;
  if (solution) last_line_ = frame_;
  bool fruitful = frame_ - engaged_ < 350 || frame_ - last_hit_ < 350;
  bool stay = !hiding && fruitful && (solution || frame_ - last_line_ < 105);
  if (gx >= 0 && !arrived && !stay) {
    plan_paths(gx, gy);
    int h = heading_to_goal();
    // The last pixels to a place to shoot from are driven exactly: a rebound is fussy.
    if (vantage_left_ > 0 && !hiding && std::abs(me.x - gx) <= 4 && std::abs(me.y - gy) <= 4)
      h = (me.x == gx && me.y == gy) ? -1 : dir_to(gx - me.x, gy - me.y);
    // Near the target with no line yet: still closes in; standing on it is no use.
    move = drive(h, &turn);
  }

  // ---- The turn gate serves one: the cannon when a shot lines up, else the hull ----
  int cannon_turn = 0;
  if (steer >= 0) {
    cannon_turn = turn_between(me.canDir, steer);
  } else if (solution) {
    cannon_turn = turn_between(me.canDir, hitdir);
  } else if (turn == 0 && target >= 0) {
    const Sighting& s = view(target);
    cannon_turn = turn_between(me.canDir, dir_to(s.x - me.x, s.y - me.y));
  }
  bool fire = solution && hitdir == me.canDir && steer < 0 && !resting;
  // A grenade bursts into the free slots: let go while the last burst still flies, it
  // bursts into a few fragments. Unless it hits before it bursts, it waits for them.
  if (me.ase == 1 && solution && hit_frame * std::max<int>(1, Bulletspeed) >= 150) {
    int free = 0;
    for (int i = 0; i < std::min<int>(Maxammo, MAXAMMO); ++i) free += me.ammus[i].lennossa == 0;
    if (free < 12) fire = false;
  }
  // A hasty hand lets go while the cannon is still a step off, the more so the further
  // and faster the target: a real miss, not a slower hit.
  if (solution && !fire && steer < 0 && !resting && (L.early_per_100 > 0 || L.early_per_speed > 0) &&
      std::abs(turn_between(me.canDir, hitdir)) == 1) {
    const Sighting& s = view(target);
    double far = std::hypot(s.x - me.x, s.y - me.y), fast = std::hypot(s.vx, s.vy);
    int chance = std::min(70, int(far * L.early_per_100 / 100.0 + fast * L.early_per_speed));
    if (int(rnd() % 100u) < chance) fire = true;
  }
  if (fire && target >= 0 && seen_[target].frame != frame_)
    blind_shots_[target] += L.think_every;  // frames of fire into a bush where it was last seen
  if (fire) {
    // The next shot gets its own aim error.
    aim_dx_ = int16_t(L.aim_error ? int(rnd() % uint32_t(2 * L.aim_error + 1)) - L.aim_error : 0);
    aim_dy_ = int16_t(L.aim_error ? int(rnd() % uint32_t(2 * L.aim_error + 1)) - L.aim_error : 0);
  }
  if ((solution || steer >= 0) && cannon_turn != 0) {
    out |= kCannon | (cannon_turn > 0 ? kRight : kLeft);
  } else if (turn != 0) {
    out |= turn > 0 ? kRight : kLeft;
  } else if (cannon_turn != 0) {
    out |= kCannon | (cannon_turn > 0 ? kRight : kLeft);
  }
  out |= move;
  if (fire) out |= kFire;

  // ---- Out of the way of shots in flight ----
  if (L.lookahead) {
    // A shot being steered follows the cannon, which every hull turn turns too: then the
    // plan only drives.
    auto take = [&](uint8_t plan) {
      if (steer >= 0) return uint8_t((out & ~(kForward | kBack)) | (plan & (kForward | kBack)));
      uint8_t c = uint8_t((out & (kFire | kCannon)) | plan);
      return (plan & (kLeft | kRight)) ? uint8_t(c & ~kCannon) : c;
    };
    if (override_left_ > 0) {
      --override_left_;
      out = take(override_);
    } else if (dodge(out) >= 0 || threats_ > 0) {
      uint8_t plan = lookahead(out);
      if (plan != 0xFF) {
        override_ = plan;
        override_left_ = 6;
        out = take(plan);
      }
    }
  } else {
    int m = dodge(out);
    if (m >= 0) out = uint8_t((out & ~(kForward | kBack)) | uint8_t(m));
  }

  // ---- Unstuck: a tank that wants to move and does not, backs off turning ----
  // A hull that cannot turn where it stands (walls at its corners in a narrow way), or
  // only turns to and fro on one spot, is as stuck.
  bool hull_turn = (out & (kLeft | kRight)) != 0 && (out & kCannon) == 0;
  if ((out & (kForward | kBack)) || hull_turn) {
    bool turned_through = L.turn_hold >= L.think_every && me.tankDir != last_dir_;
    if (me.x == last_x_ && me.y == last_y_ && !turned_through)
      ++stuck_frames_;
    else
      stuck_frames_ = 0;
  } else {
    stuck_frames_ = 0;
  }
  last_x_ = me.x, last_y_ = me.y, last_dir_ = me.tankDir;
  if (stuck_frames_ > 70 && escape_left_ == 0) {
    escape_left_ = 40;
    escape_ = uint8_t(((rnd() & 1) ? kLeft : kRight) | ((out & kForward) ? kBack : kForward));
    stuck_frames_ = 0;
  }
  if (escape_left_ > 0) {
    --escape_left_;
    out = uint8_t((out & kFire) | escape_);
  }

  if ((out & kForward) && !step_safe(me.tankDir, false)) out &= uint8_t(~kForward);
  if ((out & kBack) && !step_safe(me.tankDir, true)) out &= uint8_t(~kBack);
  if ((out & (kForward | kBack | kFire)) == 0)
    idle_frames_ += L.think_every;
  else
    idle_frames_ = 0;
  held_ = out;
  return out;
}

}  // namespace bots
