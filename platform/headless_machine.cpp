// The headless machine: virtual time that passes only as the game polls and waits, script input, shots.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "headless.h"
#include "machine_core.h"
#include "png_shot.h"
#include "script.h"

namespace machine::detail {

namespace {

// Small enough that a battle frame's polls fit well inside one retrace period.
constexpr int64_t kPollQuantumNs = 10'000;

// The clock is the counter now_, which moves only when the game polls, delays or waits for a
// retrace, or when a test calls advance(). All of these go through advance_to(), which steps from
// one script command's due time to the next, delivering ticks and key bytes at each stop, and then
// on to the target. No host clock is read, so a run's timing follows from the game's calls and the
// script alone.
class HeadlessMachine : public Backend {
 public:
  void reset() {
    now_ = 0;
    retraces_ = 0;
    queue_.clear();
    next_ = 0;
    next_due_ = 0;
    close_at_end_ = false;
    pads_[0] = pads_[1] = pads_[2] = 0;
  }

  // A handler that polls or waits is not re-entered, and time stands still for it.
  void poll() override {
    if (core.delivering) return;
    // Each poll costs 10 microseconds, so a loop that only polls still gets on: 100 polls make 1
    // ms.
    advance_to(now_ + kPollQuantumNs, true);
    throw_if_closed();
  }

  void delay_ms(int ms) override {
    if (core.delivering) return;
    // Widened before multiplying, as an int would overflow above 2147 ms. A delay of 0 or less
    // still delivers what is due now.
    advance_to(now_ + (ms > 0 ? int64_t(ms) * 1'000'000 : 0), true);
    throw_if_closed();
  }

  void wait_retrace() override {
    if (core.delivering) return;
    // A wait cut short by the window closing is not counted as a retrace.
    if (advance_to(next_retrace_ns(now_), true)) ++retraces_;
    throw_if_closed();
  }

  std::string queue(std::string_view text, bool close_at_end) {
    // Must be read before parsing adds commands. If the queue had run dry, next_due_ may lie in
    // the past: at 5 s an old due time of 2 s becomes 5 s, while a wait running until 7 s is kept.
    bool was_left = commands_left();
    std::string error;
    if (!script::parse(text, &queue_, &error)) return error;
    if (!was_left) next_due_ = std::max(next_due_, now_);  // after a wait still running
    // The latest call decides for the whole queue, which is what keep_open() relies on.
    close_at_end_ = close_at_end;
    return {};
  }

  // player must be 1-3 here; set_pad() ignores other numbers.
  uint8_t gamepad(int player) override { return pads_[player - 1]; }
  void set_pad(int player, uint8_t controls) {
    if (player >= 1 && player <= 3) pads_[player - 1] = controls;
  }

  bool commands_left() const { return next_ < queue_.size(); }
  // A trailing wait counts until its time has passed.
  bool pending() const { return commands_left() || next_due_ > now_; }
  int64_t now() const { return now_; }
  uint64_t retraces() const { return retraces_; }

  // Lets time pass up to `target`, running the script commands that fall due on the
  // way. With stop_on_close it stops where the window gets closed; false then.
  bool advance_to(int64_t target, bool stop_on_close) {
    if (stop_signal_seen()) request_close();
    deliver_keys();
    for (;;) {
      if (stop_on_close && core.closed && !core.close_thrown) return false;
      // Also holds back the closing below while a trailing wait is still running.
      if (next_due_ > target) break;
      if (commands_left()) {
        // Time stops at the command's own moment, so earlier ticks arrive before it. With a target
        // of 1.10 s and a command due at 1.05 s, the clock goes to 1.05, the command runs, then it
        // goes on to 1.10. The max keeps time from running backwards.
        move_time(std::max(now_, next_due_));
        run_due_commands();
        // Delivered now, so the handler sees the keys at the command's time and not at the target.
        deliver_keys();
        continue;
      }
      if (close_at_end_ && !core.closed) {
        move_time(std::max(now_, next_due_));
        request_close();
        continue;
      }
      break;
    }
    move_time(std::max(now_, target));
    deliver_keys();
    mouse_pass_done();
    return true;
  }

 private:
  void move_time(int64_t t) {
    now_ = t;
    deliver_ticks(now_);
  }

  void run_due_commands() {
    // Commands with no wait between them run at the same instant; a wait moves next_due_ past now_
    // and ends the loop.
    while (commands_left() && next_due_ <= now_) {
      const script::Command& c = queue_[next_++];
      switch (c.op) {
        case script::Op::kWait:
          next_due_ = now_ + c.wait_ns;
          break;
        case script::Op::kDown:
        case script::Op::kUp:
          if (c.extended) queue_key_byte(0xE0);
          // Key up sets the top bit: an extended 0x48 sends 0xE0, 0xC8.
          queue_key_byte(c.op == script::Op::kDown ? c.code : uint8_t(c.code | 0x80));
          break;
        case script::Op::kMove:
          mouse_place_pixels(c.x, c.y);
          break;
        case script::Op::kPress:
          mouse_press(c.buttons);
          break;
        case script::Op::kRelease:
          mouse_release(c.buttons);
          break;
        case script::Op::kShot: {
          std::string path = c.path;
          // Start-up enters the game directory, so a relative path is taken from where the program
          // was started.
          if (path[0] != '/' && !core.start_dir.empty()) path = core.start_dir + "/" + path;
          // A failed shot is reported and the script goes on.
          if (!headless::write_shot(path)) {
            std::fprintf(stderr, "script line %d: cannot write shot %s\n", c.line, path.c_str());
          }
          break;
        }
        case script::Op::kQuit:
          request_close();
          // Skips the rest without clearing, since c still refers into the queue; it is emptied
          // after the loop.
          next_ = queue_.size();
          close_at_end_ = false;
          break;
      }
    }
    // next_due_ is left alone, so a wait at the end of the script still has to pass.
    if (!commands_left()) {
      queue_.clear();
      next_ = 0;
    }
  }

  int64_t now_ = 0;
  uint64_t retraces_ = 0;
  std::vector<script::Command> queue_;
  size_t next_ = 0;
  int64_t next_due_ = 0;  // when queue_[next_] runs
  bool close_at_end_ = false;
  uint8_t pads_[3] = {};
};

HeadlessMachine the_machine;

}  // namespace

// The file is read before the machine is reset, so an unreadable script changes nothing but
// *error.
bool start_headless_with_script(const std::string& path, bool has_script, uint32_t seed, std::string* error) {
  std::string text;
  if (has_script) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "script " + path + ": cannot be read";
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  headless::start(seed);
  // Without a script the text is empty, so the window would close at the first poll unless
  // keep_open() is called before it.
  std::string why = the_machine.queue(text, true);
  if (!why.empty()) {
    *error = "script " + path + " " + why;
    return false;
  }
  return true;
}

}  // namespace machine::detail

namespace machine {

void keep_open() {
  // Adds no commands; it only turns off closing at the end, and does nothing when another machine
  // is current.
  if (detail::backend() == &detail::the_machine) detail::the_machine.queue("", false);
}

}  // namespace machine

namespace headless {

using machine::detail::core;
using machine::detail::the_machine;

void start(uint32_t seed) {
  machine::detail::reset_core(seed);
  the_machine.reset();
  machine::detail::set_backend(&the_machine);
}

std::string run_script(std::string_view text, bool close_at_end) {
  // Starts a machine with seed 1 only if the headless one is not current, so repeated calls keep
  // the running time and queue.
  if (machine::detail::backend() != &the_machine) start(1);
  return the_machine.queue(text, close_at_end);
}

bool script_pending() { return the_machine.pending(); }

double now() { return double(the_machine.now()) / 1e9; }

void advance(double seconds) {
  if (machine::detail::backend() != &the_machine) start(1);
  int64_t ns = seconds > 0 ? std::llround(seconds * 1e9) : 0;
  // Passing false carries time on to the target even after the window is closed, and WindowClosed
  // is not thrown from here.
  the_machine.advance_to(the_machine.now() + ns, false);
}

void key_down(uint8_t code, bool extended) {
  if (extended) machine::detail::queue_key_byte(0xE0);
  // Forces the make form; key_up() sets the same bit instead, so 0x1E goes out as 0x9E.
  machine::detail::queue_key_byte(code & 0x7F);
}

void key_up(uint8_t code, bool extended) {
  if (extended) machine::detail::queue_key_byte(0xE0);
  machine::detail::queue_key_byte(code | 0x80);
}

void mouse_move(int x, int y) { machine::detail::mouse_place_pixels(x, y); }

void mouse_buttons(int buttons) {
  // buttons is the whole wanted state, so only differences are sent: from left (1) to right (2)
  // releases 1 and presses 2. A button with its release already due counts as up.
  int held = core.mouse.buttons & ~core.mouse.release_due;
  machine::detail::mouse_release(held & ~buttons);
  machine::detail::mouse_press(buttons & ~held);
}

void set_gamepad(int player, uint8_t controls) { the_machine.set_pad(player, controls); }

// Points at the live screen, which changes as the game draws; hardware_palette() returns a copy.
const uint8_t* shown_screen() { return core.screen; }

std::array<uint8_t, 768> hardware_palette() {
  std::array<uint8_t, 768> p;
  std::copy(core.dac, core.dac + 768, p.begin());
  return p;
}

bool write_shot(const std::string& path) { return png_shot::write(path, core.screen, core.dac); }

uint64_t retraces() { return the_machine.retraces(); }

}  // namespace headless
