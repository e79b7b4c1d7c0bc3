// Rollback: prediction, saved worlds, resimulation and the confirmed frames.
#include "net/rollback.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/round_screens.h"
#include "flow/settings.h"
#include "virtobj/virtobj.h"

namespace net {

// Runs the battle ahead on guessed remote controls and repairs it when the true ones arrive.
// local_controls(), receive() and leave() fill the confirmed controls per player and mark in
// resim_from_ the earliest frame run on a wrong guess. step() then restores the world before that
// frame, runs forward to the present, lets confirm() declare frames final, and runs one new frame
// unless too far ahead. The battle lives in the global world, so run_frame() copies it into a ring
// slot after each frame, and a restore copies it back. Once a round ends, step() does nothing
// until new_round().
int32_t frame_timer(int32_t frame) {
  // 1193182 / 65536 ticks a second against 70.086 frames a second.
  return int32_t(1 + int64_t(frame) * 1193182 * 1000 / (int64_t(65536) * 70086));
}

// The raw bytes are hashed, padding included, so two machines agree only if their World has the
// same layout and byte order.
uint64_t world_hash(const World& w) {
  const auto* p = reinterpret_cast<const uint8_t*>(&w);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof w; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

bool round_over() {
  int16_t kuolleita = 0;
  if (player1.energia <= 0) kuolleita += 1;
  if (player2.energia <= 0) kuolleita += 1;
  if (Player3 == 1 && player3.energia <= 0) kuolleita += 1;
  return explotion.toiminnassa == 0 && ((Player3 == 1 && kuolleita >= 2) || (Player3 != 1 && kuolleita >= 1));
}

uint8_t players_in_game() { return Player3 == 1 ? 7 : 3; }

void start_battle(const uint8_t settings[kConfigBytes], uint8_t map, uint32_t seed) {
  reset_world();
  player1.numero = 1;
  player2.numero = 2;
  player3.numero = 3;
  settings_from_bytes(settings);
  // Set after settings_from_bytes(), because the settings carry a selected map of their own.
  Selectedmap = map;
  world.random_state = seed;
  player1.voitot = player2.voitot = player3.voitot = 0;
  kierros = 0;
  uusipeli();
  world.refresh = Refresh{0, 0, ""};
}

bool end_round(Button& ok) {
  kierros += 1;
  show_results(ok);
  return Playmode == 1 && Rounds == kierros;
}

// Whole steps of 43 ms, rounded: 28 ms gives 0, 29 gives 1, 72 gives 2, and 115 or more gives 3.
int delay_for_rtt(int rtt_ms) { return std::clamp((rtt_ms + 14) / 43, 0, kMaxDelay); }

Rollback::Rollback(uint8_t local, uint8_t playing, Runner run, Confirmed confirmed)
    : local_(local & playing),
      playing_(playing),
      run_(run ? std::move(run) : Runner([](const FrameInput& in) { battle_frame(in); })),
      on_confirmed_(std::move(confirmed)),
      ring_(kRing) {
  for (int32_t& l : left_at_) l = INT32_MAX;
}

void Rollback::set_delay(int frames) { delay_ = std::clamp(frames, 0, kMaxDelay); }

// True means final. A player outside the game or past leaving is known to hold nothing, so
// confirm() does not wait for them. f must not be negative.
bool Rollback::known_input(int p, int32_t f, uint8_t* out) const {
  if ((playing_ & (1 << p)) == 0 || f >= left_at_[p]) {
    *out = 0;
    return true;
  }
  if (f < int32_t(inputs_[p].size())) {
    *out = inputs_[p][size_t(f)];
    return true;
  }
  return false;
}

uint8_t Rollback::input(int p, int32_t f) const {
  uint8_t v = 0;
  if (p < 0 || p >= kPlayers || f < 0 || !known_input(p, f, &v)) return 0;
  return v;
}

// The remote player holds what they held last: people keep keys down for many frames.
uint8_t Rollback::predicted(int p, int32_t f) const {
  uint8_t v;
  if (known_input(p, f, &v)) return v;
  return inputs_[p].empty() ? 0 : inputs_[p].back();
}

FrameInput Rollback::inputs_for(int32_t f) const {
  FrameInput in{};
  for (int p = 0; p < kPlayers; ++p) in.controls[p] = predicted(p, f);
  return in;
}

void Rollback::local_controls(const uint8_t held[kPlayers]) {
  // With frames up to 12 filled, frame 11 and a delay grown to 3 give target 14, so the press
  // fills 13 and 14. When the delay shrinks or step() stalled, the target is already filled and
  // the press is dropped: what may have been sent cannot change.
  int32_t target = current_ + delay_;
  for (int p = 0; p < kPlayers; ++p) {
    if ((local_ & (1 << p)) == 0 || left_at_[p] != INT32_MAX) continue;
    while (int32_t(inputs_[p].size()) <= target) inputs_[p].push_back(held[p] & controls::kAll);
  }
}

bool Rollback::receive(int p, int32_t start, const uint8_t* held, int n) {
  if (p < 0 || p >= kPlayers || start < 0 || n < 0) return false;
  if ((local_ & (1 << p)) != 0 || (playing_ & (1 << p)) == 0) return false;
  std::vector<uint8_t>& in = inputs_[p];
  for (int i = 0; i < n; ++i) {
    int32_t f = start + i;
    if (f >= left_at_[p]) break;
    if (f < int32_t(in.size())) continue;
    if (f > int32_t(in.size())) break;  // a gap: later frames wait for it
    uint8_t v = held[i] & controls::kAll;
    in.push_back(v);
    // Only a frame already run, not yet final and run with other controls needs repair; a right
    // guess costs nothing.
    if (f < current_ && f >= confirmed_ && ring_[size_t(f % kRing)].used[p] != v)
      resim_from_ = resim_from_ < 0 ? f : std::min(resim_from_, f);
  }
  return true;
}

void Rollback::leave(int p, int32_t frame) {
  if (p < 0 || p >= kPlayers || (playing_ & (1 << p)) == 0) return;
  // Final frames stay final.
  frame = std::max({frame, confirmed_, int32_t(0)});
  if (frame >= left_at_[p]) return;
  // Cut back so that known() does not count controls past the leaving.
  if (int32_t(inputs_[p].size()) > frame) inputs_[p].resize(size_t(frame));
  left_at_[p] = frame;
  for (int32_t f = frame; f < current_; ++f)
    if (ring_[size_t(f % kRing)].used[p] != 0) {
      resim_from_ = resim_from_ < 0 ? f : std::min(resim_from_, f);
      break;
    }
}

// Saved after the frame, so that what the machine does between frames (its timer
// ticks) is never part of a saved world.
void Rollback::run_frame(int32_t f) {
  // Taken before Timer is written, since no ring slot holds the world that the round setup made.
  if (f == round_start_) std::memcpy(&base_, &world, sizeof(World));
  Slot& s = ring_[size_t(f % kRing)];
  world.Timer = frame_timer(f - round_start_);
  FrameInput in = inputs_for(f);
  std::memcpy(s.used, in.controls, sizeof s.used);
  run_(in);
  s.ends_round = round_over();
  std::memcpy(&s.after, &world, sizeof(World));
}

const World& Rollback::before(int32_t f) const {
  return f == round_start_ ? base_ : ring_[size_t((f - 1) % kRing)].after;
}

void Rollback::confirm() {
  while (confirmed_ < current_) {
    int32_t f = confirmed_;
    FrameInput in{};
    bool all = true;
    for (int p = 0; p < kPlayers && all; ++p) all = known_input(p, f, &in.controls[p]);
    if (!all) return;
    const World& a = ring_[size_t(f % kRing)].after;
    if (on_confirmed_) on_confirmed_(f, in, a);
    // Frames 34, 69, 104 and so on; the eight slots reach back 280 frames.
    if ((f + 1) % kHashInterval == 0) {
      checkpoints_[(f / kHashInterval) % 8] = Checkpoint{f, world_hash(a)};
      last_checkpoint_ = f;
    }
    confirmed_ = f + 1;
    if (ring_[size_t(f % kRing)].ends_round) {
      // The round ends here on every machine: back to the world after f, with f's
      // picture in the frame buffer, and nothing predicted past it.
      round_over_ = true;
      std::memcpy(&world, &before(f), sizeof(World));
      current_ = f;
      run_frame(f);
      current_ = f + 1;
      resim_from_ = -1;
      return;
    }
  }
}

bool Rollback::hash_at(int32_t frame, uint64_t* out) const {
  if (frame < 0 || frame > last_checkpoint_) return false;
  const Checkpoint& c = checkpoints_[(frame / kHashInterval) % 8];
  // Frame 314 shares slot 0 with frame 34, so the stored number tells whether the hash asked for
  // is still there.
  if (c.frame != frame) return false;
  *out = c.hash;
  return true;
}

Rollback::Step Rollback::step() {
  if (round_over_) return Step::RoundOver;
  if (resim_from_ >= 0) {
    int32_t from = resim_from_;
    resim_from_ = -1;
    std::memcpy(&world, &before(from), sizeof(World));
    stats_.rollbacks += 1;
    for (int32_t f = from; f < current_; ++f) {
      run_frame(f);
      stats_.resimulated += 1;
    }
  }
  // Must follow the rerun, or a world built on a wrong guess would be declared final. It also
  // comes before the stall test, so that fresh controls end a stall at once.
  confirm();
  if (round_over_) return Step::RoundOver;
  if (current_ - confirmed_ >= kMaxAhead) {
    stats_.stalls += 1;
    return Step::Stalled;
  }
  run_frame(current_);
  current_ += 1;
  stats_.frames += 1;
  confirm();
  return round_over_ ? Step::RoundOver : Step::Ran;
}

void Rollback::new_round() {
  // Frame numbers run on, so controls already recorded past the round's end serve the new round's
  // first frames.
  round_start_ = current_;
  round_over_ = false;
}

}  // namespace net
