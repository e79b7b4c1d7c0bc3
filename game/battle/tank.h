// One player's tank: pictures, position, controls, timing gates, weapon and statistics.
#pragma once

#include <cstdint>

#include "battle/ammus.h"

constexpr int MAXAMMO = 50;

// The step patterns of the minor axis.
inline constexpr int16_t move1[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr int16_t move2[10] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

class Tank {
 public:
  int16_t moveindex;
  uint8_t pad0_[2];  // the world is compared and hashed as bytes: no hidden padding
  int32_t movetimer;
  int32_t turntimer;  // shared by hull and cannon turns
  int32_t shottimer;
  uint8_t turnspeed;
  uint8_t speed;
  uint8_t shotspeed;
  uint8_t pad1_;
  int16_t FORW, BACKW, TLEFT, TRIGHT, TCANNON, SHOOT;
  uint8_t tank[24][400];    // hull pictures, bottom row first
  uint8_t cannon[24][256];  // cannon pictures, bottom row first
  int16_t tankDir;
  int16_t canDir;
  int16_t x;
  int16_t y;  // as passed to drawsprite: the hull covers rows y + 1 ... y + 20
  uint8_t ase;
  uint8_t pad2_;
  Ammus ammus[MAXAMMO];
  uint8_t maxammo;
  uint8_t pad3_;
  int16_t energia;
  uint8_t numero;
  uint8_t voitot;
  int16_t osumat;
  int16_t laukaukset;

  void create(int16_t X, int16_t Y, int16_t type);
  void setkeys(int16_t f, int16_t b, int16_t l, int16_t r, int16_t c, int16_t s);
  // One frame's controls (bits of battle/controls.h): drive, turn and shoot.
  void getkeys(uint8_t held);
  void turn(int16_t d);
  void turnCannon(int16_t d);
  void moveForw();
  void moveBack();
  void shoot();
  void draw();
};

// Whether the collision mask of tank t's current hull picture touches a wall in use: the
// test that refuses a turn or a step. The map checker and the editor ask it of start points.
bool touches_wall(const Tank& t);
namespace step_detail {

// The direction step table: the change of x and y for one step, a whole pixel (+-1 or 0)
// or the minor step of the pattern named (+-M), so every step moves one pixel along the
// major axis. Pattern 1 is move1, 2 move2, 0 none (its counter is left alone).
constexpr int8_t M = 2;
struct StepRule {
  int8_t dx, dy;
  uint8_t pattern;
};
inline constexpr StepRule kSteps[24] = {
    {0, -1, 0}, {+M, -1, 1}, {+M, -1, 2}, {1, -1, 0},  {1, -M, 2},  {1, -M, 1},   // 0-5
    {1, 0, 0},  {1, +M, 1},  {1, +M, 2},  {1, 1, 0},   {+M, 1, 2},  {+M, 1, 1},   // 6-11
    {0, 1, 0},  {-M, 1, 1},  {-M, 1, 2},  {-1, 1, 0},  {-1, +M, 2}, {-1, +M, 1},  // 12-17
    {-1, 0, 0}, {-1, -M, 1}, {-1, -M, 2}, {-1, -1, 0}, {-M, -1, 2}, {-M, -1, 1},  // 18-23
};

// The same table as a whole step plus a multiple of the minor step, for a step without
// branches: 24 directions take turns in a frame, which no branch predictor follows.
struct Linear {
  int8_t bx, sx, by, sy;
  uint8_t pattern;
};
constexpr Linear linear(const StepRule& r) {
  auto base = [](int8_t v) { return int8_t(v == M || v == -M ? 0 : v); };
  auto sign = [](int8_t v) { return int8_t(v == M ? 1 : v == -M ? -1 : 0); };
  return {base(r.dx), sign(r.dx), base(r.dy), sign(r.dy), r.pattern};
}
struct LinearTable {
  Linear rule[24];
  constexpr LinearTable() : rule{} {
    for (int d = 0; d < 24; ++d) rule[d] = linear(kSteps[d]);
  }
};
inline constexpr LinearTable kLinear;

// The minor steps by pattern, each row padded to 16 so that any counter masked to 4 bits
// reads inside it: none, move1, move2.
struct MinorTable {
  int8_t minor[3][16];
  int8_t last[3];  // the counter's last place before it starts over
  constexpr MinorTable() : minor{}, last{0, 11, 9} {
    for (int i = 0; i < 12; ++i) minor[1][i] = int8_t(move1[i]);
    for (int i = 0; i < 10; ++i) minor[2][i] = int8_t(move2[i]);
  }
};
inline constexpr MinorTable kMinor;

// One counter serves both patterns: advance it (move1 starts over after 11, move2 after
// 9), then read the pattern at the new place; with no pattern it is left alone.
// Coordinates of any integer type: a caller that knows they cannot wrap keeps them wide.
template <typename Coord, typename Counter>
void step_by_table(int dir, Coord& x, Coord& y, Counter& i) {
  if (dir < 0 || dir > 23) return;
  const Linear& s = kLinear.rule[dir];
  unsigned p = s.pattern;
  Counter advanced = i < kMinor.last[p] ? Counter(i + 1) : Counter(0);
  Counter next = p == 0 ? i : advanced;
  int minor = kMinor.minor[p][unsigned(next) & 15u];
  i = next;
  x = Coord(x + s.bx + s.sx * minor);
  y = Coord(y + s.by + s.sy * minor);
}

}  // namespace step_detail

// One step in direction dir by the direction step table, advancing the pattern counter
// that the direction names. Shared by tanks, projectiles and explosion particles; in
// the header, since every projectile and particle takes it several times a frame.
inline void step(int16_t dir, int16_t& x, int16_t& y, int16_t& moveindex) {
  step_detail::step_by_table(dir, x, y, moveindex);
}
inline void step(int16_t dir, int16_t& x, int16_t& y, uint8_t& moveindex) {
  step_detail::step_by_table(dir, x, y, moveindex);
}
