// Rollback: the battle run at once on predicted remote controls, and run again from a
// saved world when the confirmed controls differ. Knows nothing of the network.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/controls.h"
#include "battle/world.h"
#include "flow/config.h"

class Button;

namespace net {

constexpr int kPlayers = 3;
constexpr int kHashInterval = 35;  // frames between world hashes sent to the peers
constexpr int kMaxAhead = 24;      // frames run past the last confirmed one before waiting
constexpr int kMaxDelay = 3;       // input delay, frames

// Timer as the battle sees it `frame` frames into a round: 1 at the round's first frame,
// then timer ticks at 1193182 / 65536 Hz against frames at 70.086 Hz. Online every
// machine must see the same clock, so it is derived from the frame, not the interrupt.
int32_t frame_timer(int32_t frame);

// FNV-1a over the world's bytes.
uint64_t world_hash(const World& w);

// True when the world stands where the frame loop ends a round: the explosion is over
// and one tank (two with the third player) has no energy left.
bool round_over();

// Input delay for a round trip of rtt_ms: a frame of delay per 2.5 frames of one-way
// time, 0 on the loopback, 3 at most.
int delay_for_rtt(int rtt_ms);

// Bit p for each player in the game, as the settings have it.
uint8_t players_in_game();

// The world at an online battle's start, the same on every machine and in its replay:
// the settings given, the selected map, the generator's state, the first round set up.
// The maps must be in place; the screen is the caller's.
void start_battle(const uint8_t settings[kConfigBytes], uint8_t map, uint32_t seed);

// After the round's last confirmed frame: the round counted and its results shown with
// `ok`. True when it was the game's last round.
bool end_round(Button& ok);

class Rollback {
 public:
  // Runs one battle frame from the players' controls; battle_frame by default.
  using Runner = std::function<void(const FrameInput&)>;
  // Told once per frame, in order, when the frame's controls are all confirmed and the
  // world after it is final: the place where a replay writer takes its input.
  using Confirmed = std::function<void(int32_t frame, const FrameInput& in, const World& after)>;

  struct Stats {
    int64_t frames = 0;       // frames run for the first time
    int64_t rollbacks = 0;    // times a saved world was restored
    int64_t resimulated = 0;  // frames run again
    int64_t stalls = 0;       // steps that waited for remote controls
  };

  enum class Step { Ran, Stalled, RoundOver };

  // local: bit p for each player this machine drives; playing: bit p for each player in
  // the game (players outside it hold no controls).
  Rollback(uint8_t local, uint8_t playing, Runner run = {}, Confirmed confirmed = {});

  // This machine's players' controls (index 0 for player 1), pressed now: they count
  // for frame() + delay(). Frames skipped by a growing delay repeat them.
  void local_controls(const uint8_t held[kPlayers]);

  // Confirmed controls of player p for frames start ... start + n - 1. Frames already
  // known are skipped, a gap leaves the controls unused. False for a player who is
  // local or out of the game, or a frame before 0.
  bool receive(int player, int32_t start, const uint8_t* held, int n);

  // Player p's tank stops from `frame` on: its controls there and after are all zero.
  void leave(int player, int32_t frame);

  // Runs again whatever a confirmation proved wrong, then the next frame unless the
  // machine is kMaxAhead frames past the confirmed ones. RoundOver when a confirmed
  // frame ends the round: the world is then the one after it, and nothing runs until
  // new_round().
  Step step();

  // The round set up after a RoundOver: its frames count from frame().
  void new_round();

  void set_delay(int frames);  // clamped to 0 ... kMaxDelay
  int delay() const { return delay_; }

  int32_t frame() const { return current_; }       // the next frame to run
  int32_t confirmed() const { return confirmed_; }  // frames before it are final
  int32_t known(int player) const { return int32_t(inputs_[player].size()); }
  uint8_t input(int player, int32_t frame) const;  // confirmed, or 0 when not known
  uint8_t local() const { return local_; }
  uint8_t playing() const { return playing_; }
  // The world hash after confirmed frame f, kept for the last checkpoints; false when
  // it is not known (yet or any more).
  bool hash_at(int32_t frame, uint64_t* out) const;
  // The checkpoint frames (frame + 1 a multiple of kHashInterval) confirmed so far.
  int32_t last_checkpoint() const { return last_checkpoint_; }
  const Stats& stats() const { return stats_; }

 private:
  static constexpr int kRing = 32;  // saved worlds: more than kMaxAhead + 1

  bool known_input(int p, int32_t f, uint8_t* out) const;
  uint8_t predicted(int p, int32_t f) const;
  FrameInput inputs_for(int32_t f) const;
  void run_frame(int32_t f);
  void confirm();
  const World& before(int32_t f) const;

  uint8_t local_, playing_;
  Runner run_;
  Confirmed on_confirmed_;
  int delay_ = 0;
  int32_t current_ = 0;
  int32_t confirmed_ = 0;
  int32_t round_start_ = 0;
  int32_t resim_from_ = -1;  // earliest frame run on a wrong prediction, -1 for none
  bool round_over_ = false;
  std::vector<uint8_t> inputs_[kPlayers];  // confirmed controls from frame 0
  int32_t left_at_[kPlayers];              // frame a player's tank stopped, or INT32_MAX
  struct Slot {
    World after;             // the world after the frame
    uint8_t used[kPlayers];  // the controls it was run with
    bool ends_round;
  };
  std::vector<Slot> ring_;
  World base_;  // the world before the round's first frame
  int32_t last_checkpoint_ = -1;
  struct Checkpoint {
    int32_t frame;
    uint64_t hash;
  };
  Checkpoint checkpoints_[8] = {};
  Stats stats_;
};

}  // namespace net
