// A measuring aid, not the game: preloaded into a program, it notes when each frame is handed to the
// display, and types scheduled keys for drivers that have no keyboard (the dummy driver).
//   PROBE_LOG=FILE       one line per present, "P ns called_ns" on the monotonic clock (when
//                        it returned, when it was called), and "M ns"
//                        for each SIGUSR1, the marks between which a measurement runs
//   PROBE_KEYS=S:C,...   at S seconds after the first event poll, SDL scancode C goes
//                        down; 0.3 s later it goes up
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long long now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

volatile sig_atomic_t mark_count = 0;
long long marks[16];

extern "C" void on_mark(int) {
  int n = mark_count;
  if (n < 16) {
    marks[n] = now_ns();
    mark_count = n + 1;
  }
}

struct Probe {
  std::vector<long long> presents, calls;
  struct Key {
    double at;
    int code;
    int stage;  // 0 waiting, 1 down, 2 done
  };
  std::vector<Key> keys;
  long long first_poll = 0;

  Probe() {
    presents.reserve(1 << 16);
    struct sigaction a {};
    a.sa_handler = on_mark;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &a, nullptr);
    if (const char* k = std::getenv("PROBE_KEYS")) {
      for (const char* p = k; *p;) {
        double at = std::strtod(p, const_cast<char**>(&p));
        if (*p != ':') break;
        int code = int(std::strtol(p + 1, const_cast<char**>(&p), 10));
        keys.push_back({at, code, 0});
        if (*p == ',') ++p;
      }
    }
  }
  ~Probe() {
    const char* path = std::getenv("PROBE_LOG");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "w")) {
      for (size_t i = 0; i < presents.size(); ++i) std::fprintf(f, "P %lld %lld\n", presents[i], calls[i]);
      for (int i = 0; i < mark_count; ++i) std::fprintf(f, "M %lld\n", marks[i]);
      std::fclose(f);
    }
  }
};

Probe probe;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void type_keys() {
  long long t = now_ns();
  if (!probe.first_poll) probe.first_poll = t;
  double s = double(t - probe.first_poll) / 1e9;
  for (auto& k : probe.keys) {
    if (k.stage == 2 || s < k.at + (k.stage == 1 ? 0.3 : 0)) continue;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = k.stage == 0 ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = k.stage == 0 ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(k.code);
    SDL_PushEvent(&e);
    ++k.stage;
  }
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* r) {
  static auto f = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  probe.calls.push_back(now_ns());
  f(r);
  probe.presents.push_back(now_ns());
}

int SDL_UpdateWindowSurface(SDL_Window* w) {
  static auto f = real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  probe.calls.push_back(now_ns());
  int v = f(w);
  probe.presents.push_back(now_ns());
  return v;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* w, const SDL_Rect* rects, int n) {
  static auto f = real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  probe.calls.push_back(now_ns());
  int v = f(w, rects, n);
  probe.presents.push_back(now_ns());
  return v;
}

int SDL_PollEvent(SDL_Event* e) {
  static auto f = real<int (*)(SDL_Event*)>("SDL_PollEvent");
  if (!probe.keys.empty()) type_keys();
  return f(e);
}

int SDL_WaitEventTimeout(SDL_Event* e, int ms) {
  static auto f = real<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  if (!probe.keys.empty()) type_keys();
  return f(e, ms);
}

}  // extern "C"
