// The soak: battle after battle on the shipped maps, three players' hands replaced by a
// seeded generator, settings and weapons drawn anew each round, far faster than real
// time. Every round must end, no frame may stall, and memory and open files stay flat.
//
// usage: soak [--rounds N] [--seed S]   (prints a summary; status 1 on a broken promise)
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of live heap bytes (its malloc keeps no mallinfo).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/services.h"
#include "headless.h"
#include "machine.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

// The soak's own generator, apart from the game's, so the game's draws stay its own.
struct Generator {
  uint64_t state;
  uint32_t next(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t((state >> 33) % n);
  }
};

// Where twelve steps in each of the 24 directions lead, by the game's own step table.
struct Compass {
  int dx[24], dy[24];
  Compass() {
    for (int d = 0; d < 24; ++d) {
      int16_t x = 0, y = 0, i = 0;
      for (int k = 0; k < 12; ++k) step(int16_t(d), x, y, i);
      dx[d] = x;
      dy[d] = y;
    }
  }
  // The direction that points most nearly from (x, y) to (tx, ty).
  int toward(int x, int y, int tx, int ty) const {
    int best = 0;
    double best_cos = -2;
    double vx = tx - x, vy = ty - y, v = std::hypot(vx, vy);
    if (v == 0) return 0;
    for (int d = 0; d < 24; ++d) {
      double c = (dx[d] * vx + dy[d] * vy) / (std::hypot(dx[d], dy[d]) * v);
      if (c > best_cos) best_cos = c, best = d;
    }
    return best;
  }
};

// Turning from dir to want the shorter way: kLeft, kRight or nothing.
uint8_t turn_to(int dir, int want, uint8_t left, uint8_t right) {
  int diff = (want - dir + 24) % 24;
  return diff == 0 ? 0 : diff <= 12 ? right : left;
}

// Hands that keep a purpose for a while: drive somewhere, turn, fire in bursts. A round
// that drags on makes them hunt: the cannon follows the nearest enemy and fires, and the
// hull heads for it, as players who want the round over do.
struct Hands {
  uint8_t held = 0;
  int left = 0;
  uint8_t controls(Generator& g, const Tank& me, const Tank* enemies[2], bool hunting) {
    static const Compass compass;
    if (hunting && g.next(3) != 0) {
      const Tank* target = nullptr;
      long nearest = 0;
      for (int e = 0; e < 2; ++e) {
        const Tank* t = enemies[e];
        if (!t) continue;
        long d = long(t->x - me.x) * (t->x - me.x) + long(t->y - me.y) * (t->y - me.y);
        if (!target || d < nearest) target = t, nearest = d;
      }
      if (target) {
        int want = compass.toward(me.x, me.y, target->x, target->y);
        if (want != me.canDir && g.next(2) == 0)
          return controls::kCannon | turn_to(me.canDir, want, controls::kLeft, controls::kRight);
        uint8_t c = controls::kFire;
        if (want != me.tankDir)
          c |= turn_to(me.tankDir, want, controls::kLeft, controls::kRight);
        else
          c |= controls::kForward;
        return c;
      }
    }
    if (--left <= 0) {
      static const uint8_t kMoves[] = {0,
                                       controls::kForward,
                                       controls::kForward,
                                       controls::kBack,
                                       controls::kLeft,
                                       controls::kRight,
                                       controls::kForward | controls::kLeft,
                                       controls::kForward | controls::kRight};
      held = kMoves[g.next(sizeof kMoves)];
      if (g.next(3) == 0) held |= controls::kCannon;
      left = 5 + int(g.next(60));
    }
    uint8_t c = held;
    if (g.next(4) == 0) c |= controls::kFire;
    return c;
  }
};

// Settings for one round, over the range the settings screens give them.
void draw_settings(Generator& g, int round) {
  Player3 = uint8_t(g.next(2));
  Fastbullets = uint8_t(g.next(2));
  Bulletspeed = uint8_t(1 + g.next(3));
  Maxammo = uint8_t(1 + g.next(50));
  Maxrange = int16_t(50 + g.next(951));
  Kimmotus = uint8_t(g.next(2));
  Suicide = uint8_t(g.next(2));
  Usemine = uint8_t(g.next(2));
  Usebush = uint8_t(g.next(2));
  Showrefresh = uint8_t(g.next(2));
  Randommap = 0;
  Selectedmap = uint8_t(round % (MAPS ? MAPS : 1));  // every map in turn
  for (int p = 0; p < 3; ++p) {
    Energia[p] = int16_t(1 + g.next(40));
    Tanktype[p] = uint8_t(g.next(3));
    Weapon[p] = uint8_t(g.next(3));
  }
}

long heap_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return long(__sanitizer_get_current_allocated_bytes());
#else
  return long(mallinfo2().uordblks);
#endif
}

// VmRSS or VmHWM of /proc/self/status, in kB.
long status_kb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
  std::fclose(f);
  return kb;
}

int open_descriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++count;
    closedir(d);
  }
  return count;
}

bool round_over() {
  int dead = (player1.energia <= 0) + (player2.energia <= 0) + (Player3 == 1 && player3.energia <= 0);
  return explotion.toiminnassa == 0 && (Player3 == 1 ? dead >= 2 : dead >= 1);
}

constexpr double kFrameHz = 70.086;
constexpr double kTickHz = 1193182.0 / 65536.0;
// Random hands for this long, then hunting ones.
constexpr long kPatience = long(kFrameHz * 60);
// A round that lasts this long has stopped being a round.
constexpr long kLongestRound = long(kFrameHz * 60 * 30);
// Far beyond any frame's work; only a hang or a pathological loop comes near it.
constexpr double kStallSeconds = 0.25;
// What may come and go between the first round's end and the last: allocator slack.
constexpr long kHeapSlack = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  long rounds = 300;
  uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (chdir(KVOR_GAME_DIR) != 0) {
    std::perror("soak: game directory");
    return 1;
  }
  headless::start(uint32_t(seed));
  reset_state();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  setsystem("system.fnt", virseg);
  sysfont.vali = 1;
  MAPS = uint8_t(machine::find_files("maps\\*.map").size());
  player1.numero = 1;
  player2.numero = 2;
  player3.numero = 3;

  Generator g{seed * 2654435761u + 1};
  Hands hands[3];
  using Clock = std::chrono::steady_clock;
  auto started = Clock::now();
  double slowest = 0;
  long frames = 0, longest_round = 0;
  long heap_start = 0, rss_start = 0, peak_start = 0;
  int files_start = 0;
  bool failed = false;

  for (long r = 0; r < rounds && !failed; ++r) {
    draw_settings(g, int(r));
    uusipeli();
    long f = 0;
    double ticks = 0;
    while (!round_over()) {
      bool hunting = f > kPatience;
      if (f == kPatience) Kimmotus = Suicide = 1;  // the settings screen, mid-battle, as players may
      Tank* tanks[3] = {&player1, &player2, &player3};
      FrameInput in{};
      for (int p = 0; p < 3; ++p) {
        const Tank* enemies[2] = {};
        for (int e = 0, n = 0; e < 3; ++e)
          if (e != p && tanks[e]->energia > 0 && (e != 2 || Player3 == 1)) enemies[n++] = tanks[e];
        in.controls[p] = hands[p].controls(g, *tanks[p], enemies, hunting);
      }
      auto t0 = Clock::now();
      battle_frame(in);
      double took = std::chrono::duration<double>(Clock::now() - t0).count();
      if (took > slowest) slowest = took;
      if (took > kStallSeconds) {
        std::printf("soak: round %ld frame %ld stalled for %.3f s\n", r, f, took);
        failed = true;
      }
      // The clock as the game sees it: 18.2 ticks for every 70.086 frames.
      ticks += kTickHz / kFrameHz;
      while (ticks >= 1) {
        ++Timer;
        ticks -= 1;
      }
      ++frames;
      if (++f > kLongestRound) {
        std::printf("soak: round %ld on %s did not end in %ld frames\n", r, mapfile, f);
        failed = true;
        break;
      }
    }
    if (f > longest_round) longest_round = f;
    if (r == 0) {  // after one whole round every buffer a round needs exists
      heap_start = heap_bytes();
      rss_start = status_kb("VmRSS");
      peak_start = status_kb("VmHWM");
      files_start = open_descriptors();
    }
  }
  double real = std::chrono::duration<double>(Clock::now() - started).count();
  long heap_end = heap_bytes(), rss_end = status_kb("VmRSS"), peak_end = status_kb("VmHWM");
  int files_end = open_descriptors();
  std::printf(
      "soak: %ld rounds, %ld frames, %.2f virtual hours in %.2f s real; longest round %.1f virtual min; "
      "slowest frame %.2f ms\n",
      rounds, frames, frames / kFrameHz / 3600, real, longest_round / kFrameHz / 60, slowest * 1000);
  std::printf(
      "soak: after round 1 / at the end: heap %ld / %ld bytes, RSS %ld / %ld kB, peak RSS %ld / %ld kB, "
      "open files %d / %d\n",
      heap_start, heap_end, rss_start, rss_end, peak_start, peak_end, files_start, files_end);
  if (heap_end > heap_start + kHeapSlack) {
    std::printf("soak: the heap grew by %ld bytes\n", heap_end - heap_start);
    failed = true;
  }
  if (files_end != files_start) {
    std::printf("soak: open files went from %d to %d\n", files_start, files_end);
    failed = true;
  }
  return failed ? 1 : 0;
}
