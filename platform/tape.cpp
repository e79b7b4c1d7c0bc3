// Recording what the machine tells the game onto a tape, and the machine that plays one back.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "machine_core.h"

namespace machine::detail {

namespace {

// A file kept on a tape at most this long, so that a tape stays a replay and not an archive.
constexpr long kMaxKeptFile = 1 << 20;

Tape* recording_into = nullptr;
KeptFile recording_kept = nullptr;
int last_x = -1, last_y = -1, last_buttons = -1;  // the last mouse reading kept

void keep(TapeEvent::Kind kind, uint8_t byte = 0) {
  TapeEvent e;
  e.call = core.calls;
  e.kind = kind;
  e.byte = byte;
  recording_into->events.push_back(e);
}

bool reading(const char* mode) { return std::strpbrk(mode, "wa+") == nullptr; }

class PlaybackMachine : public Backend {
 public:
  void begin(const Tape* tape, KeptFile kept, Viewer* viewer) {
    tape_ = tape;
    kept_ = kept;
    viewer_ = viewer;
    next_ = 0;
    due_ = 0;
    listing_ = 0;
    file_ = 0;
    out_of_step_ = left_ = tape_closed_ = false;
    cache_.clear();
    core.tape_mouse_on = true;
    core.tape_x = 320;
    core.tape_y = 100;
    core.tape_buttons = 0;
    virtual_ns_ = 0;
    speed_ = 1;
    anchor_real_ = viewer_ ? viewer_->real_ns() : 0;
    anchor_virtual_ = 0;
    apply();  // what came before the first call
  }

  void poll() override {
    // Most polls find nothing due: the headless recorder polls 100 000 times a second.
    if (core.calls < due_ && !viewer_ && !core.closed) return;
    if (core.delivering) return;
    apply();
    if (viewer_) watch();
    if (!viewer_ && stop_signal_seen()) leave();  // Ctrl-C ends a timedemo too
    throw_if_closed();
  }

  void delay_ms(int ms) override {
    if (core.delivering) return;
    apply();
    virtual_ns_ += ms > 0 ? int64_t(ms) * 1'000'000 : 0;
    if (viewer_) keep_pace();
    throw_if_closed();
  }

  void wait_retrace() override {
    if (core.delivering) return;
    apply();
    virtual_ns_ = next_retrace_ns(virtual_ns_);
    if (viewer_) keep_pace();
    throw_if_closed();
  }

  void stop() override {
    if (viewer_) viewer_->shut();
  }

  // The game asked for something the tape does not hold: nothing more comes from it.
  void lose_step() {
    if (!out_of_step_ && !left_) out_of_step_ = true;
    request_close();
  }

  bool windowed() const { return viewer_ != nullptr; }

  // After a close the tape brought, the tape goes on: it holds what came while the game
  // shut down. Any other close ends it.
  bool following() const { return !out_of_step_ && !left_ && (!core.closed || tape_closed_); }

  bool listing(std::vector<std::string>* names) {
    names->clear();
    if (!following()) return true;
    if (listing_ >= tape_->listings.size()) {
      lose_step();
      return true;
    }
    *names = tape_->listings[listing_++];
    return true;
  }

  bool open(const char* dos_path, const char* mode, std::FILE** f) {
    *f = nullptr;
    if (!reading(mode)) {
      errno = EROFS;  // a playback writes nothing of the user's
      return true;
    }
    if (!kept_ || !kept_(dos_path)) return from_cache(dos_path, f);
    if (!following()) return true;
    if (file_ >= tape_->files.size() || tape_->files[file_].path != dos_path) {
      lose_step();
      return true;
    }
    const TapeFile& kept = tape_->files[file_++];
    if (!kept.found) {
      errno = ENOENT;
      return true;
    }
    *f = memory_file(kept.bytes);
    return true;
  }

  // The game's own data is read from disk once and then from memory: round setup reads
  // its pictures anew every round, and a timedemo would spend its time in the file system.
  bool from_cache(const char* dos_path, std::FILE** f) {
    auto [it, fresh] = cache_.try_emplace(dos_path);
    Cached& c = it->second;
    if (fresh) {
      std::FILE* real = open_regular(dos_path, "rb");
      if (!real) {
        c.error = errno;
      } else {
        c.found = true;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, real)) > 0) c.bytes.append(buf, n);
      }
      if (real) std::fclose(real);
    }
    if (!c.found) {
      errno = c.error;
      return true;
    }
    *f = memory_file(c.bytes);
    return true;
  }

  // A read-only stream over bytes that outlive it.
  static std::FILE* memory_file(const std::string& bytes) {
    if (bytes.empty()) return std::tmpfile();
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  }

  PlaybackEnd end() const {
    if (left_) return PlaybackEnd::kLeft;
    if (out_of_step_) return PlaybackEnd::kOutOfStep;
    bool whole = core.calls == tape_->calls && next_ == tape_->events.size() &&
                 listing_ == tape_->listings.size() && file_ == tape_->files.size();
    return whole ? PlaybackEnd::kFinished : PlaybackEnd::kOutOfStep;
  }

 private:
  // Delivers what the tape holds for the calls made so far.
  void apply() {
    apply_due();
    const std::vector<TapeEvent>& events = tape_->events;
    due_ = !following() ? 0 : next_ < events.size() ? events[next_].call : tape_->calls + 1;
    core.quiet_until = viewer_ || core.closed ? 0 : due_;
  }

  void apply_due() {
    if (!following()) return;
    if (core.calls > tape_->calls) {
      lose_step();
      return;
    }
    const std::vector<TapeEvent>& events = tape_->events;
    while (next_ < events.size() && events[next_].call <= core.calls) {
      const TapeEvent& e = events[next_++];
      switch (e.kind) {
        case TapeEvent::kKey:
          core.delivering = true;
          core.port = e.byte;
          if (core.keyboard_handler) core.keyboard_handler();
          core.delivering = false;
          break;
        case TapeEvent::kTick:
          core.delivering = true;
          ++core.ticks_delivered;
          if (core.timer_handler) core.timer_handler();
          core.delivering = false;
          virtual_ns_ = std::max(virtual_ns_, tick_time_ns(core.ticks_delivered));
          if (viewer_) keep_pace();
          break;
        case TapeEvent::kMouse:
          core.tape_x = e.x;
          core.tape_y = e.y;
          core.tape_buttons = e.buttons;
          core.mouse.x = e.x;  // where the window draws the pointer
          core.mouse.y = e.y;
          core.mouse.buttons = e.buttons;
          break;
        case TapeEvent::kClose:
          tape_closed_ = true;
          request_close();
          break;
      }
      if (!following()) return;
    }
  }

  // The viewer's keys: Esc leaves, Space pauses until pressed again, the right arrow
  // held runs four times as fast.
  void watch() {
    viewer_->look();
    if (stop_signal_seen()) request_close();
    // A close the tape did not bring is the viewer's.
    if (viewer_->pressed(0x01) || (core.closed && !tape_closed_ && !out_of_step_)) {
      leave();
      return;
    }
    if (viewer_->pressed(0x39)) {
      for (;;) {
        viewer_->sleep_real_until(viewer_->real_ns() + 10'000'000);
        viewer_->look();
        if (stop_signal_seen()) request_close();
        if (viewer_->pressed(0x01) || core.closed) {
          leave();
          return;
        }
        if (viewer_->pressed(0x39)) break;
      }
      reanchor(speed_);
    }
    int speed = viewer_->held(0x4D) ? 4 : 1;
    if (speed != speed_) reanchor(speed);
  }

  void leave() {
    if (!out_of_step_) left_ = true;
    request_close();
  }

  void reanchor(int speed) {
    anchor_real_ = viewer_->real_ns();
    anchor_virtual_ = virtual_ns_;
    speed_ = speed;
  }

  // Waits until the window's clock, run at the chosen speed, reaches the tape's time.
  void keep_pace() {
    for (;;) {
      watch();
      if (core.closed) return;
      int64_t due = anchor_real_ + (virtual_ns_ - anchor_virtual_) / speed_;
      int64_t now = viewer_->real_ns();
      if (now >= due) {
        // Far behind (a slow look, a pause): catch up from here rather than race.
        if (now - due > 250'000'000) reanchor(speed_);
        return;
      }
      viewer_->sleep_real_until(std::min(due, now + 2'000'000));
    }
  }

  const Tape* tape_ = nullptr;
  KeptFile kept_ = nullptr;
  Viewer* viewer_ = nullptr;
  size_t next_ = 0, listing_ = 0, file_ = 0;
  uint64_t due_ = 0;  // the first call that has anything to do
  struct Cached {
    bool found = false;
    int error = ENOENT;
    std::string bytes;
  };
  std::map<std::string, Cached> cache_;
  bool out_of_step_ = false, left_ = false, tape_closed_ = false;
  int64_t virtual_ns_ = 0;  // the tape's time: its ticks, retraces and delays so far
  int speed_ = 1;
  int64_t anchor_real_ = 0, anchor_virtual_ = 0;
};

PlaybackMachine playback;
bool playing = false;

}  // namespace

void tape_reset() {
  playing = false;
  core.tape_mouse_on = false;
  recording_into = nullptr;
  recording_kept = nullptr;
}

void tape_key(uint8_t byte) {
  if (recording_into) keep(TapeEvent::kKey, byte);
}

void tape_tick() {
  if (recording_into) keep(TapeEvent::kTick);
}

void tape_close() {
  if (recording_into) keep(TapeEvent::kClose);
}

void tape_mouse(int* x, int* y, int* buttons) {
  if (!recording_into || (*x == last_x && *y == last_y && *buttons == last_buttons)) return;
  last_x = *x;
  last_y = *y;
  last_buttons = *buttons;
  TapeEvent e;
  e.call = core.calls;
  e.kind = TapeEvent::kMouse;
  e.x = uint16_t(std::clamp(*x, 0, 639));
  e.y = uint8_t(std::clamp(*y, 0, 199));
  e.buttons = uint8_t(*buttons & 7);
  recording_into->events.push_back(e);
}

bool tape_listing(std::vector<std::string>* names) { return playing && playback.listing(names); }

void tape_listed(const std::vector<std::string>& names) {
  if (recording_into) recording_into->listings.push_back(names);
}

bool tape_open(const char* dos_path, const char* mode, std::FILE** f) {
  return playing && playback.open(dos_path, mode, f);
}

void tape_opened(const char* dos_path, const char* mode, std::FILE* f) {
  if (!recording_into || !recording_kept || !reading(mode) || !recording_kept(dos_path)) return;
  TapeFile kept;
  kept.path = dos_path;
  kept.found = f != nullptr;
  if (f) {
    // Read whole and rewound, so the game reads it as if it had not been looked at.
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && long(kept.bytes.size()) < kMaxKeptFile)
      kept.bytes.append(buf, std::min(n, size_t(kMaxKeptFile) - kept.bytes.size()));
    std::clearerr(f);
    std::rewind(f);
  }
  recording_into->files.push_back(std::move(kept));
}

}  // namespace machine::detail

namespace machine {

using detail::core;

void start_recording(Tape* tape, KeptFile kept) {
  detail::recording_into = tape;
  detail::recording_kept = kept;
  detail::last_x = detail::last_y = detail::last_buttons = -1;
  *tape = Tape{};
  tape->seed = core.seed;
}

void stop_recording() {
  if (detail::recording_into) detail::recording_into->calls = core.calls;
  detail::recording_into = nullptr;
  detail::recording_kept = nullptr;
}

bool recording() { return detail::recording_into != nullptr; }

bool start_playback(const Tape* tape, KeptFile kept, bool window, std::string* error) {
  detail::Viewer* viewer = nullptr;
  if (window) {
    viewer = detail::open_sdl_viewer(error);
    if (!viewer) return false;
  }
  char buf[4096];
  std::string start_dir = getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  detail::reset_core(tape->seed);
  core.seed_given = true;
  core.start_dir = start_dir;
  detail::install_stop_signals();
  detail::enter_game_dir();
  detail::playing = true;  // after the reset, which ends any playback
  detail::set_backend(&detail::playback);
  detail::playback.begin(tape, kept, viewer);
  return true;
}

bool playing_back() { return detail::playing; }

bool shows_frames() { return !detail::playing || detail::playback.windowed(); }

PlaybackEnd playback_end() { return detail::playback.end(); }

}  // namespace machine
