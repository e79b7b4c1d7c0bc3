// The SDL machine: a window that shows screen memory, keys by position, the mouse, pads, wall-clock time.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "keymap.h"
#include "machine_core.h"
#include "png_shot.h"
#include "user_files.h"
#include "video.h"

namespace machine::detail {

namespace {

constexpr int64_t kPumpNs = 1'000'000;        // input is looked at about once a millisecond
constexpr int kIdleSleepMs = 4;               // input wakes it at once
constexpr int64_t kSleepSliceNs = 2'000'000;  // input keeps arriving during long waits
constexpr int kMaxPrescale = 8;
constexpr int kPads = 3;
constexpr int kStickDeadZone = 12000;  // of 32767: a resting stick never drives
constexpr uint8_t kSpace = 0x39;
constexpr int64_t kClickNs = 100'000'000;  // a press and release this close are a click

bool has_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// The scaler mixes byte by byte, so any 32-bit format with 8-bit channels will do.
bool byte_channels(const SDL_PixelFormat* f) {
  auto lane = [](uint32_t m) { return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u; };
  return f && f->BytesPerPixel == 4 && lane(f->Rmask) && lane(f->Gmask) && lane(f->Bmask);
}

// An OpenGL that draws on the processor (Mesa's llvmpipe, as under Xvfb) calls itself
// accelerated, yet costs more than scaling in our own code.
bool software_gl() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  const char* name = reinterpret_cast<const char*>(get(0x1F01));  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software", "SWR", "swrast"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

class SdlMachine : public Backend, public Viewer {
 public:
  // Playing back: the window shows and keeps time, and its keys are the viewer's.
  void become_viewer() { viewer_ = true; }

  int64_t real_ns() override { return now(); }
  void sleep_real_until(int64_t t) override { sleep_until(t); }
  void look() override {
    int64_t t = now();
    if (t - last_pump_ >= kPumpNs) pump(t);
    show_if_due(t);
  }
  bool held(uint8_t code) override { return code < 128 && viewer_held_[code]; }
  bool pressed(uint8_t code) override {
    if (code >= 128 || !viewer_pressed_[code]) return false;
    viewer_pressed_[code] = false;
    return true;
  }
  void shut() override { stop(); }

  bool open(std::string* error) {
    if (!has_env("SDL_VIDEODRIVER") && !has_env("DISPLAY") && !has_env("WAYLAND_DISPLAY")) {
      *error = "no display available (set DISPLAY, or run with --headless)";
      return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own handlers close the window
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      *error = std::string("no display available (") + SDL_GetError() + ")";
      return false;
    }
    // Without a display SDL falls back on drivers that show nothing; only asked for
    // by name are they taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!has_env("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      *error = "no display available (set DISPLAY, or run with --headless)";
      SDL_Quit();
      return false;
    }
    pads_ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // a machine without pads still plays
    const DisplayPrefs& d = core.display;
    scale_ = video::Scale(d.scale);
    windowed_w_ = d.width;
    windowed_h_ = d.height;
    // Hidden until the game first looks at the machine, so remembered settings given
    // after start-up are in place before anything is seen.
    window_ = SDL_CreateWindow("KVOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, d.width, d.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_ || !choose_presenter()) {
      *error = std::string("cannot open the window (") + SDL_GetError() + ")";
      stop();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    if (d.fullscreen) set_fullscreen(true);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    start_ns_ = monotonic_ns();
    force_ = true;
    return true;
  }

  void stop() override {
    // What was current stays to be asked for after the window is gone.
    if (window_) current_display(&core.display);
    for (Pad& p : pads_) {
      if (p.controller) SDL_GameControllerClose(p.controller);
      p = Pad{};
    }
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (screen_) SDL_DestroyTexture(screen_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    scaled_ = screen_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
  }

  // The game polls without pause; when it is only waiting (nothing shown changed, no
  // input, no retrace or delay since the last look) each poll gives the core away.
  void poll() override {
    if (core.delivering) return;
    int64_t t = now();
    bool look_now = !idle_;
    if (idle_ && !core.closed) {
      // Woken at once by input, otherwise after a short while.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, kIdleSleepMs)) {
        handle(e);
        look_now = true;
      }
      t = now();
      last_pump_ = -kPumpNs;  // whatever else came is taken right away
    }
    if (t - last_pump_ >= kPumpNs) {
      pump(t);
      // A game that is only waiting draws nothing: what input moved is all there is to show.
      if (look_now) show_if_due(t);
    }
    ticks(t);
    if (t - last_look_ >= kRetraceNs) assess(t);
    throw_if_closed();
  }

  void delay_ms(int ms) override {
    if (core.delivering) return;
    paced_ = true;
    int64_t t = now();
    pass_until(t + (ms > 0 ? int64_t(ms) * 1'000'000 : 0));
    paced();
    throw_if_closed();
  }

  void wait_retrace() override {
    if (core.delivering) return;
    paced_ = true;
    int64_t t = now();
    pump(t);
    show_if_due(t);  // what was drawn since the last retrace
    pass_until(next_retrace_ns(t));
    paced();
    throw_if_closed();
  }

  void mode_changed() override { force_ = true; }

  void display_changed() override {
    const DisplayPrefs& d = core.display;
    scale_ = video::Scale(d.scale);
    if (fullscreen_) {
      windowed_w_ = d.width;
      windowed_h_ = d.height;
    } else {
      SDL_SetWindowSize(window_, d.width, d.height);
    }
    set_fullscreen(d.fullscreen);
    force_ = true;
  }

  bool current_display(DisplayPrefs* prefs) override {
    if (!window_) return false;
    prefs->fullscreen = fullscreen_;
    prefs->scale = int(scale_);
    if (fullscreen_) {
      prefs->width = windowed_w_;
      prefs->height = windowed_h_;
    } else {
      SDL_GetWindowSize(window_, &prefs->width, &prefs->height);
    }
    return true;
  }

  uint8_t gamepad(int player) override {
    SDL_GameController* c = pads_[player - 1].controller;
    if (!c) return 0;
    auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    int sx = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int sy = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    uint8_t bits = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || sy < -kStickDeadZone) bits |= kPadForward;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || sy > kStickDeadZone) bits |= kPadBack;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || sx < -kStickDeadZone) bits |= kPadLeft;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || sx > kStickDeadZone) bits |= kPadRight;
    if (button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) || button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
        button(SDL_CONTROLLER_BUTTON_X)) {
      bits |= kPadCannon;
    }
    if (button(SDL_CONTROLLER_BUTTON_A)) bits |= kPadFire;
    return bits;
  }

 private:
  static constexpr int64_t kRetraceNs = 14'268'000;  // 1 / 70.086 s, for pacing the looks

  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool start_held = false;
  };

  // The renderer where it is fast; otherwise our own scaling into the window's surface.
  bool choose_presenter() {
    bool asked = has_env("SDL_RENDER_DRIVER");  // a renderer named by the user is taken as it is
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(renderer_, &info);
      bool fast =
          (info.flags & SDL_RENDERER_ACCELERATED) && info.name && std::strcmp(info.name, "software") != 0;
      if (fast && !asked && software_gl()) fast = false;
      if (fast) {
        screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    video::kWidth, video::kHeight);
        if (screen_) {
          SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
          return true;
        }
      }
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    // The window's own framebuffer, not one that SDL would draw through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    return s && byte_channels(s->format);
  }

  // A stopped process was away, not playing: its clock goes on from where it stopped,
  // or the timer would deliver every tick it missed at once.
  int64_t now() {
    int64_t real = monotonic_ns();
    if (continue_signal_seen() && last_real_ns_ > 0) start_ns_ += std::max<int64_t>(0, real - last_real_ns_);
    last_real_ns_ = real;
    return real - start_ns_;
  }

  void sleep_until(int64_t t) {
    int64_t abs = start_ns_ + t;
    timespec ts{time_t(abs / kNsPerSecond), long(abs % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
      // Asking takes the signal, so it is acted on here or it would be lost.
      if (stop_signal_seen()) {
        request_close();
        break;
      }
    }
  }

  // Sleeps until `target` in slices, delivering input and ticks and showing changes on
  // the way. Once the window is closed nothing is waited for, so shutting down is quick.
  void pass_until(int64_t target) {
    for (;;) {
      int64_t t = now();
      pump(t);
      ticks(t);
      // Reached, the game draws next: what it shows now would only be last frame's.
      if (t >= target || core.closed) break;
      show_if_due(t);
      if (t - last_look_ >= kRetraceNs) assess(t);
      sleep_until(std::min(target, t + kSleepSliceNs));
    }
  }

  void ticks(int64_t t) {
    if (!viewer_) deliver_ticks(t);
  }

  void pump(int64_t t) {
    last_pump_ = t;
    if (!shown_once_ && !core.closed) {
      SDL_ShowWindow(window_);
      shown_once_ = true;
      force_ = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // A click's release may come a pass after its press, as the X server hands them on:
    // a press stays a click that the game will read for a short while, not only for one pass.
    if (t - last_press_ >= kClickNs) mouse_pass_done();
    if (stop_signal_seen()) request_close();
    if (core.closed && !hidden_) {
      SDL_HideWindow(window_);
      hidden_ = true;
    }
    deliver_keys();
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        request_close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) request_close();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          force_ = true;
          confine_pointer();
        }
        break;
      case SDL_KEYDOWN:
        key(e.key.keysym, true, e.key.repeat != 0);  // typematic repeats are makes again
        break;
      case SDL_KEYUP:
        key(e.key.keysym, false, false);
        break;
      case SDL_MOUSEMOTION:
        if (!viewer_) place_pointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (viewer_) break;
        int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                  : e.button.button == SDL_BUTTON_RIGHT  ? 2
                  : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                         : 0;
        place_pointer(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          mouse_press(bit);
          last_press_ = now();
        } else {
          mouse_release(bit);
        }
        input_seen();
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        pad_added(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        pad_removed(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        pad_button(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        input_seen();
        break;
      default:
        break;
    }
  }

  // A loop that waits for retraces or delays is paced, never idle: the next look must
  // not take it for one that only polls. Keys and buttons wake it up, so the game's
  // answer to them is not slowed; the pointer moving alone does not.
  void paced() {
    paced_ = true;
    idle_ = false;
  }

  void input_seen() {
    input_ = true;
    idle_ = false;
  }

  static bool alt_down(const SDL_Keysym& k) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return (k.mod & KMOD_ALT) || keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
  }

  void key(const SDL_Keysym& keysym, bool down, bool repeat) {
    int usage = keysym.scancode;
    if (usage < 0 || usage >= int(sizeof held_)) return;
    if (usage == SDL_SCANCODE_PRINTSCREEN) {  // the machine's, never the game's
      if (down && !repeat) screenshot();
      input_seen();
      return;
    }
    bool enter = usage == SDL_SCANCODE_RETURN || usage == SDL_SCANCODE_KP_ENTER;
    if (enter && down && alt_down(keysym)) {
      if (!repeat) toggle_fullscreen();
      // Neither key reaches the game as this combination: the Alt it saw go down goes
      // up now, and what is still held of the two is kept from it until let go.
      swallowed_[usage] = true;
      for (int alt : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}) {
        if (held_[alt]) deliver(alt, false);
        if (SDL_GetKeyboardState(nullptr)[alt]) swallowed_[alt] = true;
      }
      input_seen();
      return;
    }
    if (swallowed_[usage]) {
      if (!down) swallowed_[usage] = false;
      return;
    }
    if (!down && !held_[usage]) return;  // went down before the window had the keys
    if (down && tapped_[usage]) let_go(usage);
    if (!down && !viewer_ && !seen_held(usage)) {
      // A quick tap the game may not have looked at: it goes up once the game has read
      // the key table (key_read).
      tapped_[usage] = true;
      taps_ += 1;
      return;
    }
    if (down && !repeat) {
      made_ns_[usage] = now();
      reads_at_make_[usage] = key_reads_;
    }
    // A game that stalls while a key is held is flooded with its repeats; they must not
    // fill the queue and push out the key's release, or the key sticks.
    if (down && repeat && key_queue_crowded()) return;
    deliver(usage, down);
  }

  // A key counts as seen held once the game has read the key table twice since it went
  // down and a loop of reads has had 20 ms (more than a battle frame) to come round to it.
  bool seen_held(int usage) {
    return key_reads_ - reads_at_make_[usage] >= 2 && now() - made_ns_[usage] >= kTapHoldNs;
  }

  void let_go(int usage) {
    tapped_[usage] = false;
    taps_ -= 1;
    deliver(usage, false);
  }

 public:
  void key_read() override {
    ++key_reads_;
    if (taps_ == 0) return;
    for (int usage = 0; usage < SDL_NUM_SCANCODES && taps_ > 0; ++usage)
      if (tapped_[usage] && seen_held(usage)) let_go(usage);
  }

 private:
  void deliver(int usage, bool down) {
    uint8_t bytes[keymap::kMaxBytes];
    int n = keymap::set1_bytes(usage, down, bytes);
    if (viewer_) {
      uint8_t code = n > 0 ? uint8_t(bytes[n - 1] & 0x7F) : 0;
      if (code != 0) {
        if (down && !viewer_held_[code]) viewer_pressed_[code] = true;
        viewer_held_[code] = down;
      }
      held_[usage] = down && n > 0;
      return;
    }
    for (int i = 0; i < n; ++i) queue_key_byte(bytes[i]);
    held_[usage] = down && n > 0 && usage != SDL_SCANCODE_PAUSE;
    input_seen();
  }

  // Without the focus no key, and no pad, is heard going up.
  void release_all() {
    for (bool& t : tapped_) t = false;
    taps_ = 0;
    for (int usage = 0; usage < int(sizeof held_); ++usage) {
      if (held_[usage]) deliver(usage, false);
    }
    for (Pad& p : pads_) {
      if (!p.start_held) continue;
      queue_key_byte(kSpace | 0x80);
      p.start_held = false;
    }
  }

  // ---- display ----

  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

  void set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
    if (!on) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    force_ = true;
    confine_pointer();
  }

  // What the window's pixels are: the renderer's output, or the surface's, in the
  // window's own units elsewhere (on a high-density display the two differ).
  void output_size(int* w, int* h) {
    *w = *h = 0;
    if (renderer_) {
      SDL_GetRendererOutputSize(renderer_, w, h);
    } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
      *w = s->w;
      *h = s->h;
    }
  }

  // In fullscreen the host pointer is held to the picture, so that it never wanders
  // off over the bars where the game's pointer cannot follow.
  void confine_pointer() {
    if (!fullscreen_) {
      SDL_SetWindowMouseRect(window_, nullptr);
      return;
    }
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    output_size(&ow, &oh);
    if (ww <= 0 || wh <= 0 || ow <= 0 || oh <= 0) return;
    video::Rect p = video::picture_rect(scale_, ow, oh);
    SDL_Rect r{int(int64_t(p.x) * ww / ow), int(int64_t(p.y) * wh / oh), int(int64_t(p.w) * ww / ow),
               int(int64_t(p.h) * wh / oh)};
    SDL_SetWindowMouseRect(window_, &r);
  }

  void place_pointer(int wx, int wy) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    output_size(&ow, &oh);
    if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
      int sx, sy;
      video::area_to_screen(video::picture_rect(scale_, ow, oh), int(int64_t(wx) * ow / ww),
                            int(int64_t(wy) * oh / wh), &sx, &sy);
      mouse_place_pixels(sx, sy);
    }
  }

  // ---- pads ----

  void pad_added(int device) {
    if (!pads_ok_ || !SDL_IsGameController(device)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    for (const Pad& p : pads_) {
      if (p.controller && p.id == id) return;  // told twice, once at start-up
    }
    for (Pad& p : pads_) {
      if (p.controller) continue;
      p.controller = SDL_GameControllerOpen(device);
      p.id = id;
      break;
    }
    input_seen();
  }

  void pad_removed(SDL_JoystickID id) {
    for (Pad& p : pads_) {
      if (!p.controller || p.id != id) continue;
      if (p.start_held) queue_key_byte(kSpace | 0x80);
      SDL_GameControllerClose(p.controller);
      p = Pad{};
    }
    input_seen();
  }

  // Start is the Space key for the title; a pad cannot end a game, Esc stays the keyboard's.
  void pad_button(SDL_JoystickID id, int button, bool down) {
    input_seen();
    if (button != SDL_CONTROLLER_BUTTON_START || viewer_) return;  // a playback's input is the tape's
    for (Pad& p : pads_) {
      if (!p.controller || p.id != id || p.start_held == down) continue;
      queue_key_byte(down ? kSpace : uint8_t(kSpace | 0x80));
      p.start_held = down;
    }
  }

  // ---- screenshots ----

  // What is shown: the screen as last presented, each value in the colour it showed.
  void screenshot() {
    std::string dir = core.user_dir.empty() ? pictures_dir() : core.user_dir;
    std::string path = next_shot_name(dir);
    uint8_t dac[768];
    for (int v = 0; v < 256; ++v) std::memcpy(dac + 3 * v, shown_dac_ + 3 * (v & shown_mask_), 3);
    if (path.empty() || !png_shot::write(path, shown_, dac)) {
      std::fprintf(stderr, "kvor: cannot write a screenshot in %s\n", dir.c_str());
      return;
    }
    std::fprintf(stderr, "kvor: screenshot %s\n", path.c_str());
  }

  // ---- presenting ----

  static constexpr int kPointerMoved = 1;
  static constexpr int kGameDrew = 2;  // screen memory, the DAC or the mode

  // What changed since the screen was last shown.
  int changes() const {
    if (force_) return kGameDrew;
    if (!core.graphics_mode) return 0;  // in text mode nothing of the screen is shown
    int c = 0;
    bool pointer_on = core.mouse.level == 0;
    if (pointer_on != pointer_on_ ||
        (pointer_on && (core.mouse.x / 2 != pointer_x_ || core.mouse.y != pointer_y_)))
      c |= kPointerMoved;
    if (dac_serial_ != core.dac_serial || std::memcmp(shown_, core.screen, kShownBytes) != 0) c |= kGameDrew;
    return c;
  }

  // Shows the screen when screen memory, the DAC or the pointer changed since it was
  // last shown, at most once a retrace; presenting is what costs.
  void show_if_due(int64_t t) {
    if (hidden_) return;
    uint64_t r = retraces_due(t);
    if (shown_any_ && r == shown_retrace_) return;
    int c = changes();
    if (!c) return;
    if (c & kGameDrew) game_drew_ = true;
    shown_any_ = true;
    shown_retrace_ = r;
    bool full = force_;
    force_ = false;
    // Which screen rows differ from what is shown: only their part of the window is drawn.
    bool all = full || dac_serial_ != core.dac_serial;
    for (int y = 0; y < video::kHeight; ++y) {
      changed_[y] =
          all || std::memcmp(shown_ + y * video::kWidth, core.screen + y * video::kWidth, video::kWidth);
    }
    std::memcpy(shown_, core.screen, kShownBytes);
    if (dac_serial_ != core.dac_serial) {
      std::memcpy(shown_dac_, core.dac, sizeof shown_dac_);
      shown_mask_ = core.colour_mask;
      video::argb_palette(core.dac, core.colour_mask, palette_);
      dac_serial_ = core.dac_serial;
      mapped_format_ = 0;
    }
    bool pointer_on = core.mouse.level == 0;
    int px = core.mouse.x / 2, py = core.mouse.y;
    if (pointer_on != pointer_on_ || px != pointer_x_ || py != pointer_y_) {
      for (int j = 0; j < video::kPointerHeight; ++j) {
        if (pointer_on_ && pointer_y_ + j >= 0 && pointer_y_ + j < video::kHeight)
          changed_[pointer_y_ + j] = true;
        if (pointer_on && py + j < video::kHeight) changed_[py + j] = true;
      }
    }
    pointer_on_ = pointer_on;
    pointer_x_ = px;
    pointer_y_ = py;
    if (renderer_)
      present_renderer();
    else
      present_surface(full);
  }

  // Once a retrace period: is the game only waiting? Then polls sleep a little. The
  // pointer moving is the machine's to show, so it does not keep a waiting game awake.
  void assess(int64_t t) {
    last_look_ = t;
    show_if_due(t);
    idle_ = !game_drew_ && !(changes() & kGameDrew) && !paced_ && !input_;
    game_drew_ = paced_ = input_ = false;
  }

  video::PointerOverlay overlay(uint32_t outline, uint32_t fill) const {
    video::PointerOverlay p;
    p.shown = pointer_on_;
    p.x = pointer_x_;
    p.y = pointer_y_;
    p.outline = outline;
    p.fill = fill;
    return p;
  }

  void present_surface(bool full) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || !byte_channels(s->format)) return;
    if (s != surface_ || s->w != scaler_.width() || s->h != scaler_.height()) {
      surface_ = s;
      full = true;
    }
    scaler_.configure(scale_, s->w, s->h);
    if (mapped_format_ != s->format->format) {
      for (int v = 0; v < 256; ++v) {
        uint32_t c = palette_[v];
        mapped_[v] = SDL_MapRGB(s->format, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      }
      outline_ = SDL_MapRGB(s->format, 0, 0, 0);
      fill_ = SDL_MapRGB(s->format, 255, 255, 255);
      mapped_format_ = s->format->format;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    int pitch = s->pitch / 4;
    if (!core.graphics_mode) {  // text mode shows nothing of the screen
      for (int y = 0; y < s->h; ++y) std::fill_n(pixels + int64_t(y) * pitch, s->w, outline_);
      full = true;
    } else {
      // The letterbox is the border colour, palette entry 0, as the VGA had it.
      if (full || bars_ != mapped_[0]) {
        scaler_.fill_bars(mapped_[0], pixels, pitch);
        bars_ = mapped_[0];
        full = true;
      }
      scaler_.draw(shown_, mapped_, overlay(outline_, fill_), pixels, pitch, full ? nullptr : changed_,
                   &drawn_);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (full) {
      SDL_UpdateWindowSurface(window_);
      return;
    }
    // The bands of rows drawn, nearby ones together.
    const video::Rect& p = scaler_.picture();
    constexpr int kMaxBands = 16, kJoinRows = 8;
    SDL_Rect bands[kMaxBands];
    int n = 0;
    for (int y = 0; y < int(drawn_.size()); ++y) {
      if (!drawn_[size_t(y)]) continue;
      int end = y + 1;
      while (end < int(drawn_.size()) && drawn_[size_t(end)]) ++end;
      if (n > 0 && p.y + y - (bands[n - 1].y + bands[n - 1].h) <= kJoinRows) {
        bands[n - 1].h = p.y + end - bands[n - 1].y;
      } else if (n < kMaxBands) {
        bands[n++] = SDL_Rect{p.x, p.y + y, p.w, end - y};
      } else {
        bands[n - 1].h = p.y + end - bands[n - 1].y;
      }
      y = end;
    }
    if (n > 0) SDL_UpdateWindowSurfaceRects(window_, bands, n);
  }

  void present_renderer() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    video::Rect shown = video::picture_rect(scale_, ow, oh);
    SDL_SetRenderTarget(renderer_, nullptr);
    uint32_t border = core.graphics_mode ? palette_[0] : 0xFF000000u;
    SDL_SetRenderDrawColor(renderer_, uint8_t(border >> 16), uint8_t(border >> 8), uint8_t(border), 255);
    SDL_RenderClear(renderer_);
    if (core.graphics_mode && shown.w > 0) {
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) == 0) {
        video::compose(shown_, palette_, overlay(0xFF000000u, 0xFFFFFFFFu), static_cast<uint32_t*>(pixels),
                       pitch / 4);
        SDL_UnlockTexture(screen_);
      }
      SDL_Rect dst{shown.x, shown.y, shown.w, shown.h};
      // Sharp: whole pixels first, then one smooth fit, so no column is uneven.
      SDL_Texture* picture = scale_ == video::Scale::kSharp && prescaled(shown) ? scaled_ : screen_;
      if (picture == scaled_) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
      }
      SDL_RenderCopy(renderer_, picture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  // Makes the whole-pixel copy fit for `shown`; false when the plain picture is exact.
  bool prescaled(const video::Rect& shown) {
    int kx = std::clamp((shown.w + video::kWidth - 1) / video::kWidth, 1, kMaxPrescale);
    int ky = std::clamp((shown.h + video::kHeight - 1) / video::kHeight, 1, kMaxPrescale);
    if (shown.w == video::kWidth * kx && shown.h == video::kHeight * ky) return false;
    if (!scaled_ || kx != scale_x_ || ky != scale_y_) {
      if (scaled_) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  video::kWidth * kx, video::kHeight * ky);
      if (!scaled_) return false;
      SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
      scale_x_ = kx;
      scale_y_ = ky;
    }
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only when it is fast
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  int scale_x_ = 0, scale_y_ = 0;
  bool hidden_ = false;
  bool shown_once_ = false;

  video::Scaler scaler_;
  video::Scale scale_ = video::Scale::kSharp;
  SDL_Surface* surface_ = nullptr;
  uint32_t mapped_format_ = 0;
  uint32_t mapped_[256] = {};
  uint32_t outline_ = 0, fill_ = 0;
  uint32_t bars_ = 0;
  bool changed_[video::kHeight] = {};
  std::vector<bool> drawn_;

  bool fullscreen_ = false;
  int windowed_w_ = 960, windowed_h_ = 720;

  bool pads_ok_ = false;
  Pad pads_[kPads];

  int64_t start_ns_ = 0;
  int64_t last_real_ns_ = 0;  // when now() last looked
  int64_t last_pump_ = -kPumpNs;
  int64_t last_press_ = -kClickNs;
  int64_t last_look_ = -kRetraceNs;
  bool idle_ = false;
  bool paced_ = false;
  bool input_ = false;
  bool force_ = false;
  bool game_drew_ = false;
  bool shown_any_ = false;
  uint64_t shown_retrace_ = 0;

  bool held_[SDL_NUM_SCANCODES] = {};
  bool swallowed_[SDL_NUM_SCANCODES] = {};
  int64_t made_ns_[SDL_NUM_SCANCODES] = {};
  uint64_t reads_at_make_[SDL_NUM_SCANCODES] = {};
  uint64_t key_reads_ = 0;
  bool tapped_[SDL_NUM_SCANCODES] = {};  // its release is held back until the game reads keys
  int taps_ = 0;
  static constexpr int64_t kTapHoldNs = 20'000'000;
  bool viewer_ = false;
  bool viewer_held_[128] = {};
  bool viewer_pressed_[128] = {};
  uint8_t shown_[kShownBytes] = {};
  uint8_t shown_dac_[768] = {};
  uint8_t shown_mask_ = 0xFF;
  uint32_t palette_[256] = {};
  uint32_t dac_serial_ = ~0u;
  bool pointer_on_ = false;
  int pointer_x_ = -1, pointer_y_ = -1;
};

}  // namespace

namespace {
// Lives for the whole run; a second start (the tests make them) begins afresh.
SdlMachine* fresh_window() {
  static SdlMachine* machine = nullptr;
  if (machine) {
    if (backend() == machine) set_backend(nullptr);
    delete machine;
  }
  machine = new SdlMachine;
  return machine;
}
}  // namespace

Backend* open_sdl_machine(std::string* error) {
  SdlMachine* machine = fresh_window();
  if (!machine->open(error)) return nullptr;
  return machine;
}

Viewer* open_sdl_viewer(std::string* error) {
  SdlMachine* machine = fresh_window();
  if (!machine->open(error)) return nullptr;
  machine->become_viewer();
  return machine;
}

}  // namespace machine::detail
