// The computer player: one tank driven through the same six controls a person presses.
#pragma once

#include <cstdint>

#include "battle/controls.h"

namespace bots {

// The levels, weakest first, as the setup screen names them.
constexpr int kLevels = 4;
extern const char* const kLevelNames[kLevels];

// What a computer sees of another tank: where it stood when last seen (a tank in a bush
// is hidden), how it moved then, and when that was.
struct Sighting {
  bool known;
  int16_t x, y;
  int16_t tankDir, canDir;
  float vx, vy;      // pixels per frame, from the last sightings
  int32_t frame;     // the bot's frame count at the sighting
  int16_t energia;   // the status line shows it, hidden or not
};

// One computer player. It reads the world only as the screen shows it (the map, the
// tanks that no bush hides, projectiles in flight, mines as drawn, the status line and
// its own tank), never the battle's random generator; its own choices come from its own
// generator, so a battle with computers stays a function of the seed.
class Bot {
 public:
  // For player `player` (0-2) at `level` (0-3); the seed makes its own choices.
  void start(int player, int level, uint32_t seed);
  // This frame's controls for its tank; called once per battle frame, before the frame.
  // The world is left exactly as found, bit for bit.
  uint8_t think();

  int player() const { return player_; }
  int level() const { return level_; }

 private:
  // Where the bot expects an enemy: at a frame f ahead, (x + vx f, y + vy f).
  struct Aim {
    float x, y, vx, vy;
  };
  static constexpr int kMaxThreats = 24;
  static constexpr int kCells = 150 * 77;  // the grid of hull positions, 2 pixels apart

  void newround();
  void observe();
  const Sighting& view(int p) const;
  int choose_target() const;
  int cell_near(int x, int y, int radius) const;
  void search_from(int from);
  bool search_on(int budget);
  void plan_paths(int16_t gx, int16_t gy);
  bool segment_clear(int x0, int y0, int x1, int y1) const;
  int heading_to_goal() const;
  uint8_t drive(int h, int* turn);
  // From a tank standing at (ox, oy).
  int shot_hits(int16_t ox, int16_t oy, int16_t d, const Aim* aims, int naims, int max_frames, bool rebounds) const;
  int dodge(uint8_t wanted);
  uint8_t lookahead(uint8_t wanted);
  bool step_safe(int16_t dir, bool back) const;
  uint32_t rnd();

  int player_ = 0;
  int level_ = 0;
  uint32_t seed_ = 1;
  uint32_t state_ = 1;
  int32_t frame_ = 0;
  int32_t last_timer_ = -1;
  int32_t timer_changed_ = 0;  // frame at which Timer last moved
  Sighting seen_[3] = {};
  // Recent sightings of each tank, so that reaction time can act on an older one.
  static constexpr int kHistory = 48;
  Sighting history_[3][kHistory] = {};
  int16_t aim_dx_ = 0, aim_dy_ = 0;  // this shot's aim error
  int since_direct_ = 0;             // frames with a target and no straight line to it
  int burst_shots_ = 0;              // shots of the burst under way
  int32_t rest_until_ = 0;           // no fire before this frame
  int32_t last_shots_ = 0;           // its tank's shot count at the last look
  int32_t held_shots_ = 0;           // and at the last decision
  bool noticed_ = true;              // the shots coming at it now were seen
  uint8_t held_ = 0;                 // the controls held since the last decision
  int hold_left_ = 0;
  int threats_ = 0;       // shots in flight that come near, at the last look
  int16_t threat_slot_[kMaxThreats] = {};  // which: owner * 50 + slot
  uint8_t override_ = 0;  // a look-ahead's choice of driving and turning, held for a while
  int override_left_ = 0;
  int stuck_frames_ = 0;
  int16_t last_x_ = 0, last_y_ = 0, last_dir_ = 0;
  int escape_left_ = 0;
  uint8_t escape_ = 0;
  int start_energy_ = 1;
  int hide_left_ = 0;
  int idle_frames_ = 0;
  int blind_shots_[3] = {0, 0, 0};  // frames of fire at a hidden tank since it last showed itself  // frames neither driving nor shooting
  int16_t wander_x_ = 0, wander_y_ = 0;
  int no_line_frames_ = 0;  // frames with a target but no shot that hits it
  int16_t vantage_x_ = 0, vantage_y_ = 0;  // a place found to shoot from
  int vantage_left_ = 0;
  int32_t last_line_ = -1000;  // frame of the last shot that lined up
  int32_t engaged_ = -1000;    // frame at which shots began to line up
  int32_t last_hit_ = -1000;   // frame at which the target last lost energy
  int16_t target_energy_ = 0;
  int wander_left_ = 0;  // frames it may still spend in cover this round
  uint8_t open_[kCells] = {};  // grid places clear of walls and of the mines in sight
  int open_mines_ = -1;
  uint64_t open_key_ = 0;
  int16_t dist_[kCells] = {};  // steps over the grid to the goal, -1 none
  int16_t plan_x_ = -100, plan_y_ = -100;
  int32_t dist_frame_ = 0;
  // The search under way: its distances and queue, and its stage (0 none, 1 from the
  // goal, 2 from the tank, 3 from the nearest place the tank can reach).
  int16_t work_[kCells] = {};
  int16_t queue_[kCells] = {};
  int qhead_ = 0, qtail_ = 0;
  int stage_ = 0;
};

}  // namespace bots
