// The SDL machine: a window that shows screen memory, keys by position, the mouse, wall-clock time.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "keymap.h"
#include "machine_core.h"
#include "video.h"

namespace machine::detail {

namespace {

constexpr int64_t kPumpNs = 1'000'000;        // input is looked at about once a millisecond
constexpr int kIdleSleepMs = 4;               // input wakes it at once
constexpr int64_t kSleepSliceNs = 2'000'000;  // input keeps arriving during long waits
constexpr int kMaxPrescale = 8;

bool has_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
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
    if (t - last_check_ >= kRetraceNs) check_present(t);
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
    window_ = SDL_CreateWindow("KVOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_RESIZABLE);
    if (window_) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_) {
      screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  video::kWidth, video::kHeight);
      pointer_ = make_pointer_texture();
    }
    if (!screen_ || !pointer_) {
      *error = std::string("cannot open the window (") + SDL_GetError() + ")";
      stop();
      return false;
    }
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(pointer_, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(window_, video::kWidth, video::kHeight * 6 / 5);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    start_ns_ = monotonic_ns();
    force_ = true;
    return true;
  }

  void stop() override {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (pointer_) SDL_DestroyTexture(pointer_);
    if (screen_) SDL_DestroyTexture(screen_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    scaled_ = pointer_ = screen_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
  }

  // The game polls without pause; when it is only waiting (nothing shown changed, no
  // input, no retrace or delay since the last look) each poll gives the core away.
  void poll() override {
    if (core.delivering) return;
    int64_t t = now();
    if (idle_ && !core.closed) {
      // Woken at once by input, otherwise after a short while.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, kIdleSleepMs)) handle(e);
      t = now();
      last_pump_ = -kPumpNs;  // whatever else came is taken right away
    }
    if (t - last_pump_ >= kPumpNs) pump(t);
    ticks(t);
    if (t - last_check_ >= kRetraceNs) check_present(t);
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
    check_present(t);  // what was drawn since the last retrace
    pass_until(next_retrace_ns(t));
    paced();
    throw_if_closed();
  }

  void mode_changed() override { force_ = true; }

 private:
  static constexpr int64_t kRetraceNs = 14'268'000;  // 1 / 70.086 s, for pacing the looks

  int64_t now() const { return monotonic_ns() - start_ns_; }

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
      if (t - last_check_ >= kRetraceNs) check_present(t);
      if (t >= target || core.closed) break;
      sleep_until(std::min(target, t + kSleepSliceNs));
    }
  }

  void ticks(int64_t t) {
    if (!viewer_) deliver_ticks(t);
  }

  void pump(int64_t t) {
    last_pump_ = t;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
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
        }
        break;
      case SDL_KEYDOWN:
        key(e.key.keysym.scancode, true);  // typematic repeats are makes again
        break;
      case SDL_KEYUP:
        key(e.key.keysym.scancode, false);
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
        if (e.type == SDL_MOUSEBUTTONDOWN)
          core.mouse.buttons |= bit;
        else
          core.mouse.buttons &= ~bit;
        place_pointer(e.button.x, e.button.y);
        input_seen();
        break;
      }
      default:
        break;
    }
  }

  // A loop that waits for retraces or delays is paced, never idle: the next look must
  // not take it for one that only polls.
  void paced() {
    paced_ = true;
    idle_ = false;
  }

  void input_seen() {
    input_ = true;
    idle_ = false;
  }

  void key(int usage, bool down) {
    uint8_t bytes[keymap::kMaxBytes];
    if (usage < 0 || usage >= int(sizeof held_)) return;
    if (!down && !held_[usage]) return;  // went down before the window had the keys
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

  void release_all() {
    for (int usage = 0; usage < int(sizeof held_); ++usage) {
      if (held_[usage]) key(usage, false);
    }
  }

  void place_pointer(int wx, int wy) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int sx, sy;
    video::area_to_screen(video::fit_4_3(w, h), wx, wy, &sx, &sy);
    mouse_place_pixels(sx, sy);
    input_seen();
  }

  // Shows the screen when screen memory, the DAC or the pointer changed since it was
  // last shown; presenting is what costs, so nothing else makes it happen.
  void check_present(int64_t t) {
    last_check_ = t;
    bool pointer_on = core.mouse.level == 0;
    int px = core.mouse.x / 2, py = core.mouse.y;
    // In text mode nothing of the screen is shown, so only a mode change counts.
    bool changed =
        force_ || (core.graphics_mode && (dac_serial_ != core.dac_serial || pointer_on != pointer_on_ ||
                                          (pointer_on && (px != pointer_x_ || py != pointer_y_)) ||
                                          std::memcmp(shown_, core.screen, kShownBytes) != 0));
    idle_ = !changed && !paced_ && !input_;
    paced_ = input_ = false;
    if (!changed || hidden_) return;
    force_ = false;
    std::memcpy(shown_, core.screen, kShownBytes);
    dac_serial_ = core.dac_serial;
    pointer_on_ = pointer_on;
    pointer_x_ = px;
    pointer_y_ = py;
    present();
  }

  void present() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    video::Rect shown = video::fit_4_3(ow, oh);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (core.graphics_mode && shown.w > 0) {  // text mode shows nothing of the screen
      video::argb_palette(core.dac, core.colour_mask, palette_);
      void* pixels = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) == 0) {
        video::convert(shown_, palette_, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(screen_);
      }
      SDL_Rect dst{shown.x, shown.y, shown.w, shown.h};
      // Whole pixels first, then one smooth fit: sharp, but without uneven columns.
      SDL_Texture* picture = prescaled(shown) ? scaled_ : screen_;
      if (picture == scaled_) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
      }
      SDL_RenderCopy(renderer_, picture, nullptr, &dst);
      if (pointer_on_) {
        SDL_Rect p{shown.x + pointer_x_ * shown.w / video::kWidth,
                   shown.y + pointer_y_ * shown.h / video::kHeight,
                   std::max(1, video::kPointerWidth * shown.w / video::kWidth),
                   std::max(1, video::kPointerHeight * shown.h / video::kHeight)};
        SDL_RenderCopy(renderer_, pointer_, nullptr, &p);
      }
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

  SDL_Texture* make_pointer_texture() {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       video::kPointerWidth, video::kPointerHeight);
    if (!t) return nullptr;
    uint32_t pixels[video::kPointerWidth * video::kPointerHeight];
    for (int y = 0; y < video::kPointerHeight; ++y) {
      for (int x = 0; x < video::kPointerWidth; ++x) {
        char c = video::kPointer[y][x];
        pixels[y * video::kPointerWidth + x] = c == 'X' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0;
      }
    }
    SDL_UpdateTexture(t, nullptr, pixels, video::kPointerWidth * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* scaled_ = nullptr;
  SDL_Texture* pointer_ = nullptr;
  int scale_x_ = 0, scale_y_ = 0;
  bool hidden_ = false;

  int64_t start_ns_ = 0;
  int64_t last_pump_ = -kPumpNs;
  int64_t last_check_ = -kRetraceNs;
  bool idle_ = false;
  bool paced_ = false;
  bool input_ = false;
  bool force_ = false;

  bool held_[SDL_NUM_SCANCODES] = {};
  bool viewer_ = false;
  bool viewer_held_[128] = {};
  bool viewer_pressed_[128] = {};
  uint8_t shown_[kShownBytes] = {};
  uint32_t palette_[256] = {};
  uint32_t dac_serial_ = ~0u;
  bool pointer_on_ = false;
  int pointer_x_ = -1, pointer_y_ = -1;
};

}  // namespace

namespace {
SdlMachine* the_window() {
  static SdlMachine* machine = nullptr;
  if (!machine) machine = new SdlMachine;  // lives for the whole run
  return machine;
}
}  // namespace

Backend* open_sdl_machine(std::string* error) {
  SdlMachine* machine = the_window();
  if (!machine->open(error)) return nullptr;
  return machine;
}

Viewer* open_sdl_viewer(std::string* error) {
  SdlMachine* machine = the_window();
  if (!machine->open(error)) return nullptr;
  machine->become_viewer();
  return machine;
}

}  // namespace machine::detail
