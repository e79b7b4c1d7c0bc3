// The state both machines share (memory, DAC, vectors, keyboard queue, mouse driver) and the seam to each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine.h"

namespace machine::detail {

constexpr int64_t kNsPerSecond = 1'000'000'000;

// The timer tick: 65536 cycles of the 1193182 Hz timer clock. Tick k (k >= 1) falls at
// the first nanosecond at or after k * 65536 / 1193182 s.
int64_t tick_time_ns(uint64_t k);
uint64_t ticks_due(int64_t t_ns);  // how many ticks fall at or before t_ns

// The vertical retrace of the 320 x 200 mode, 70.086 Hz; boundary k as for the ticks.
int64_t retrace_time_ns(uint64_t k);
uint64_t retraces_due(int64_t t_ns);
// The first retrace boundary strictly after t_ns.
int64_t next_retrace_ns(int64_t t_ns);

struct MouseDriver {
  int level = -1;  // the pointer is drawn only at 0
  int x = 320;     // driver units, two per screen column
  int y = 100;
  int buttons = 0;
  int unread = 0;       // went down in this pass of input
  int release_due = 0;  // and up again in it: up once the game has read it
  int min_x = 0, max_x = 639;
  int min_y = 0, max_y = 199;
};

struct Core {
  uint8_t screen[kSurfaceBytes];
  uint8_t dac[768];  // 6-bit components
  uint8_t colour_mask = 0xFF;
  bool graphics_mode = false;
  uint32_t dac_serial = 0;  // bumped whenever the DAC or the mask changes

  InterruptHandler keyboard_handler = nullptr;
  InterruptHandler timer_handler = nullptr;
  uint8_t port = 0;
  uint8_t key_queue[256];
  uint8_t key_head = 0, key_tail = 0;  // wrap with the queue
  bool delivering = false;

  uint64_t ticks_delivered = 0;
  int64_t next_tick_ns = 0;  // when tick ticks_delivered + 1 falls
  MouseDriver mouse;

  bool closed = false;
  bool close_thrown = false;

  uint64_t calls = 0;  // the game's calls to poll, delay_ms and wait_retrace
  // A poll counted below this has nothing to do (a playback between events): it
  // returns at once. 0 while the window is shown or a close is pending.
  uint64_t quiet_until = 0;
  // During a playback the mouse readings are the tape's, not the driver's.
  bool tape_mouse_on = false;
  int tape_x = 320, tape_y = 100, tape_buttons = 0;

  uint32_t seed = 1;
  bool seed_given = false;
  std::string start_dir;  // where the program was started, for relative shot paths
  std::string user_dir;   // where screenshots go; empty: the game directory

  DisplayPrefs display;
  // Given on the command line, so remembered settings do not change them.
  bool fullscreen_fixed = false, window_fixed = false, scale_fixed = false;
};

extern Core core;

// What differs between the window and the headless machine.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void poll() = 0;
  virtual void key_read() {}
  virtual void delay_ms(int ms) = 0;
  virtual void wait_retrace() = 0;
  virtual void mode_changed() {}
  virtual void stop() {}
  // core.display changed; the window follows it.
  virtual void display_changed() {}
  // What the window is now, into *prefs; false when no window keeps its own.
  virtual bool current_display(DisplayPrefs* /*prefs*/) { return false; }
  virtual uint8_t gamepad(int /*player*/) { return 0; }
};

// Makes `backend` the current machine; it is not owned. Null leaves no machine.
void set_backend(Backend* backend);
Backend* backend();

// Clears memory, DAC (BIOS default palette), vectors, queue, ticks, mouse and close flags.
void reset_core(uint32_t seed);

// Keyboard bytes wait here until the next delivery; a full queue drops the newest.
void queue_key_byte(uint8_t byte);
// Half the queue waits: the game has not come round to it for a while.
bool key_queue_crowded();
// One keyboard handler call per queued byte, the port holding that byte meanwhile.
void deliver_keys();
// Timer handler calls for every tick up to t_ns not yet delivered.
void deliver_ticks(int64_t t_ns);

// The window is closed: the next poll, delay or retrace wait throws WindowClosed, once.
void request_close();
void throw_if_closed();

// Ctrl-C or SIGTERM arrived since the last time this was asked.
bool stop_signal_seen();
// The process was stopped (Ctrl+Z, a debugger) and has gone on since the last time this was asked.
bool continue_signal_seen();
void install_stop_signals();

// The driver position from a pointer in screen pixels, confined to the driver's range.
void mouse_place_pixels(int px, int py);
// Buttons (bit 0 left, 1 right, 2 middle) going down and up. A button that goes down and
// up in one pass of input (before the game could look) is let go only once the game has
// read it down; mouse_pass_done() ends such a pass (the SDL machine lets a pass last as
// long as a quick click).
void mouse_press(int bits);
void mouse_release(int bits);
void mouse_pass_done();
int mouse_read_buttons();

// Out-of-range values to their defaults.
DisplayPrefs sane_display(const DisplayPrefs& prefs);

// The next free kvorNNNN.png in `dir` (0001-9999), or empty when all are taken.
std::string next_shot_name(const std::string& dir);

// Into the current directory if it holds the font, otherwise the executable's.
void enter_game_dir();
// Opens a file by its DOS path without waiting; anything but a regular file is a file
// that cannot be opened (nullptr, errno set).
std::FILE* open_regular(const char* dos_path, const char* mode);

// The BIOS palette of mode 13h, 6-bit components.
void default_palette(uint8_t out[768]);

// The SDL machine, or null with *error set when no display can be opened. It opens
// with core.display.
Backend* open_sdl_machine(std::string* error);

// Recording and playback (tape.cpp). A machine reset ends both.
void tape_reset();
// Each of these is a no-op unless a tape is being recorded or played. What the machine
// delivers is kept as it is delivered:
void tape_key(uint8_t byte);
void tape_tick();
void tape_close();
// A mouse reading, kept when it changed (a playback answers from core.tape_* itself).
void tape_mouse(int* x, int* y, int* buttons);
// During playback the tape answers (true); otherwise the answer found is kept.
bool tape_listing(std::vector<std::string>* names);
void tape_listed(const std::vector<std::string>& names);
// Opening a file: during playback a kept file comes from the tape and nothing is
// written (true, *f set); while recording a kept file's bytes are kept (false).
bool tape_open(const char* dos_path, const char* mode, std::FILE** f);
void tape_opened(const char* dos_path, const char* mode, std::FILE* f);

// What a playback in the window needs of the SDL machine: its clock, its look, its keys.
// The window then delivers no input and no ticks of its own.
class Viewer {
 public:
  virtual ~Viewer() = default;
  virtual int64_t real_ns() = 0;  // monotonic, since the window opened
  virtual void sleep_real_until(int64_t t) = 0;
  // Takes the window's events and shows the screen if it changed since it was last shown.
  virtual void look() = 0;
  virtual bool held(uint8_t code) = 0;     // a set-1 make code held now
  virtual bool pressed(uint8_t code) = 0;  // went down since last asked
  virtual void shut() = 0;                 // the window goes, at program end
};
Viewer* open_sdl_viewer(std::string* error);

// Starts the headless machine with a script file; false with *error on a bad script.
bool start_headless_with_script(const std::string& path, bool has_script, uint32_t seed, std::string* error);

}  // namespace machine::detail
