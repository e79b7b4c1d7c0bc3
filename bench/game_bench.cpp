// Battle frames under the heaviest load the game can reach, each timed against the two
// 64000-byte copies every frame makes, in the same loop.
//
// The load: three tanks, all 50 slots of each in flight at Bulletspeed 3 and range 1000,
// spread over the field; 20 mines; keys held; the status line and the frame rate drawn
// in the game's own font; hits in the frame restarting the explosion. Frames run on one
// after another with the clock advancing as it does at 70 frames a second. Between
// frames, outside the timed part, every slot that came down is fired again from a new
// place (every other one at a tank, so that hits keep coming) and the tanks get their
// energy back, so the load never thins out.
//
// Two fields: a map of 35 walls overlapping where the projectiles fly with 40 bushes
// over the tanks, the worst any map file allows; and every shipped map as it ships.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/random.h"
#include "headless.h"
#include "machine.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

void write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string value(int v) { return std::to_string(v) + "\r\n"; }

// 35 walls, each covering nearly the whole field, their edges staggered a few pixels
// apart along the borders: most of the field lies inside all of them, every step
// is tested against them, and near the borders a projectile meets dozens of edges. (A
// lattice of 130 x 90 walls, edges spread across the field, measured lighter.) The tanks
// stand inside the walls (they can neither drive nor turn there), each under 13 or 14
// bushes; the margins leave room for the mines.
std::string overlapping_map() {
  std::string map = "KVOR 1.0 MAP\r\nNAME\r\nP\x84\x84llekk\x84in\r\nSURFACE\r\n0\r\n";
  // Map files give y from the top of the field, 25 rows down the screen.
  const int start[3][2] = {{150, 75}, {60, 35}, {240, 125}};
  for (int k = 0; k < 3; ++k)
    map += "PLAYER" + std::to_string(k + 1) + "\r\n" + value(start[k][0]) + value(start[k][1]);
  map += "WALLS\r\n" + value(35);
  for (int i = 0; i < 35; ++i) {
    int x = 4 + (i % 7) * 3, y = 4 + (i / 7) * 3;
    map += "WALL\r\n" + value(x) + value(y) + value(315 - (i % 5) * 3) + value(171 - (i / 5) * 2);
  }
  map += "BUSHES\r\n" + value(40);
  for (int b = 0; b < 40; ++b) {
    int k = b % 3, d = b / 3;
    map += "BUSH\r\n" + value(start[k][0] - 6 + d) + value(start[k][1] - 6 + (d * 5) % 13);
  }
  map += "MINES\r\n" + value(20) + "END\r\n";
  return map;
}

// The scratch directories made, removed when the program ends.
std::vector<std::string>& scratch_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void remove_scratch() {
  for (const std::string& d : scratch_dirs()) std::filesystem::remove_all(d);
}

// A scratch game directory: the built game's data, and the maps given.
void enter_game(const std::vector<std::pair<std::string, std::string>>& maps) {
  char dir[] = "/tmp/kvor-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (scratch_dirs().empty()) std::atexit(remove_scratch);
  scratch_dirs().push_back(dir);
  const std::string game = KVOR_GAME_DIR;
  for (const char* f : {"gfx", "kvor.pal", "system.fnt"})
    if (symlink((game + "/" + f).c_str(), f) != 0) std::abort();
  if (maps.empty()) {
    if (symlink((game + "/maps").c_str(), "maps") != 0) std::abort();
  } else {
    mkdir("maps", 0755);
    for (const auto& [name, bytes] : maps) write("maps/" + name, bytes);
  }
}

// A small generator of the harness's own, so that refilling draws nothing from the game's.
struct Spread {
  uint32_t s = 12345;
  int next(int n) {
    s = s * 1664525u + 1013904223u;
    return int((s >> 8) % uint32_t(n));
  }
};

struct Battle {
  Spread spread;
  long frame = 0;
  long hits = 0;
  long refills = 0;

  // Settings at their heaviest; player 1 throws grenades, 2 fires shells, 3 the laser.
  void start(int map) {
    headless::start(7);
    reset_state();
    virseg = segment_of(virtscr);
    taustaseg = segment_of(tausta);
    if (setsystem("system.fnt", virseg) != 1) std::abort();
    sysfont.vali = 1;
    srandom15(7);
    MAPS = uint8_t(machine::find_files("maps\\*.map").size());
    Selectedmap = uint8_t(map), Randommap = 0;
    Maxammo = 50, Bulletspeed = 3, Maxrange = 1000, Kimmotus = 1, Suicide = 1;
    Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 1;
    const uint8_t weapons[3] = {1, 0, 2};
    for (int k = 0; k < 3; ++k) Energia[k] = 250, Weapon[k] = weapons[k], Tanktype[k] = uint8_t(k);
    player1.numero = 1, player2.numero = 2, player3.numero = 3;
    uusipeli();
    world.refresh = Refresh{0, 0, ""};
    movetausta();
    for (int f = 0; f < 100; ++f) run();  // past the first frames, into the steady load
    // To look at the load: KVOR_BENCH_SHOTS=dir saves each field's frame there.
    if (const char* dir = std::getenv("KVOR_BENCH_SHOTS"))
      headless::write_shot(std::string(dir) + "/" + (mapfile[0] ? mapfile : "none") + ".png");
  }

  // Outside the timed part: every free slot flies again from somewhere on the field.
  void refill() {
    Tank* tanks[3] = {&player1, &player2, &player3};
    for (Tank* t : tanks) {
      for (int i = 0; i < MAXAMMO; ++i) {
        Ammus& a = t->ammus[i];
        if (a.lennossa != 0) continue;
        ++refills;
        int16_t type = (t->ase == 1 && i == 0) ? 1 : t->ase;
        // Every other one from a few steps off a tank, flying at it, so hits keep coming.
        int16_t x = int16_t(spread.next(310) + 3), y = int16_t(spread.next(168) + 28);
        int16_t dir = int16_t(spread.next(24));
        if (spread.next(2) == 0) {
          const Tank& target = *tanks[spread.next(3)];
          dir = int16_t(spread.next(24));
          int16_t tx = int16_t(target.x + 10), ty = int16_t(target.y + 10), si = 0;
          for (int n = 0; n < 20; ++n) step(int16_t((dir + 12) % 24), tx, ty, si);
          x = tx, y = ty;
        }
        a.create(int16_t(x - 10), int16_t(y - 10), dir, type, t->numero);
        a.lentomatka = int16_t(type == 1 ? spread.next(150) : spread.next(Maxrange));
        a.color = 255;
      }
      hits += 250 - t->energia;
      t->energia = 250;
    }
    // The clock as it runs at 70 frames a second: 18.2 ticks a second.
    Timer = int32_t(1 + frame * 182065 / 700860);
  }

  // Every key held in its own rhythm: drive, turn, the cannon, fire.
  FrameInput input() const {
    using namespace controls;
    FrameInput in{};
    for (int p = 0; p < 3; ++p) {
      int phase = int(frame / (23 + 7 * p) + p) % 4;
      uint8_t held = kFire | (phase == 3 ? kBack : kForward);
      if (phase == 1) held |= kLeft;
      if (phase == 2) held |= kRight;
      if ((frame / 31 + p) % 3 == 0) held |= kCannon;
      in.controls[p] = held;
    }
    return in;
  }

  void run() {
    refill();
    battle_frame(input());
    draw(virseg);
    ++frame;
  }
};

using Clock = std::chrono::steady_clock;

// Each iteration is one frame with its copy to the screen; the two copies alone are
// timed right after it in the same iteration.
void frames(benchmark::State& state, Battle& b) {
  double frame_s = 0, copies_s = 0;
  long first = b.frame, hits0 = b.hits, refills0 = b.refills;
  for (auto _ : state) {
    b.refill();
    FrameInput in = b.input();
    auto t0 = Clock::now();
    battle_frame(in);
    draw(virseg);
    auto t1 = Clock::now();
    movetausta();
    draw(virseg);
    auto t2 = Clock::now();
    benchmark::ClobberMemory();
    ++b.frame;
    double f = std::chrono::duration<double>(t1 - t0).count();
    frame_s += f;
    copies_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(f);
  }
  double n = double(b.frame - first);
  state.counters["copies_us"] = n > 0 ? copies_s / n * 1e6 : 0;
  state.counters["ratio"] = copies_s > 0 ? frame_s / copies_s : 0;
  state.counters["hits"] = n > 0 ? double(b.hits - hits0) / n : 0;
  state.counters["refills"] = n > 0 ? double(b.refills - refills0) / n : 0;
}

void BM_overlapping_walls(benchmark::State& state) {
  static Battle b;
  static bool started = false;
  if (!started) {
    enter_game({{"overlap.map", overlapping_map()}});
    b.start(0);
    started = true;
  }
  frames(state, b);
}
BENCHMARK(BM_overlapping_walls)->UseManualTime()->MinTime(1.0);

// Every shipped map by its place in the map list; the heaviest is the figure.
void BM_shipped_map(benchmark::State& state) {
  static bool entered = [] {
    enter_game({});
    return true;
  }();
  (void)entered;
  // One world for the whole program: a map's battle runs on while its runs last.
  static Battle b;
  static long current = -1;
  if (current != state.range(0)) {
    b = Battle{};
    b.start(int(state.range(0)));
    current = state.range(0);
  }
  state.SetLabel(mapfile);
  frames(state, b);
}
BENCHMARK(BM_shipped_map)->DenseRange(0, 13)->UseManualTime()->MinTime(0.5);

}  // namespace

namespace {

// The status line and the frame rate alone, as a frame draws them, the field copied first.
void BM_status_line(benchmark::State& state) {
  static bool started = false;
  if (!started) {
    enter_game({{"overlap.map", overlapping_map()}});
    Battle b;
    b.start(0);
    started = true;
  }
  const char* lines[7] = {"Energia: 250", "Voitot: 0", "Energia: 250", "Voitot: 0",
                          "Energia: 250", "Voitot: 0", "70.0"};
  const int xs[7] = {30, 30, 137, 137, 244, 244, 5}, ys[7] = {3, 12, 3, 12, 3, 12, 30};
  for (auto _ : state) {
    movetausta();
    auto t0 = Clock::now();
    for (int i = 0; i < 7; ++i) putstr(&sysfont, xs[i], ys[i], lines[i], 0, virseg);
    auto t1 = Clock::now();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_status_line)->UseManualTime();

}  // namespace
