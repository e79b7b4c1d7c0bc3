// One battle frame under the heaviest load the settings allow, against the frame's two copies.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "headless.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// Three tanks, all 50 slots of each in flight at Bulletspeed 3, 35 walls, 20 mines and
// a tank explosion running: the world is snapshot once and put back before each frame,
// so every measured frame carries the whole load.
struct Snapshot {
  Tank p1, p2, p3;
  Explotion e;
  Miina m[MAXMINE];
};
Snapshot snapshot;

void take(Snapshot& w) {
  std::memcpy(&w.p1, &player1, sizeof(Tank));
  std::memcpy(&w.p2, &player2, sizeof(Tank));
  std::memcpy(&w.p3, &player3, sizeof(Tank));
  std::memcpy(&w.e, &explotion, sizeof(Explotion));
  std::memcpy(w.m, miina, sizeof miina);
}

void restore(const Snapshot& w) {
  std::memcpy(&player1, &w.p1, sizeof(Tank));
  std::memcpy(&player2, &w.p2, sizeof(Tank));
  std::memcpy(&player3, &w.p3, sizeof(Tank));
  std::memcpy(&explotion, &w.e, sizeof(Explotion));
  std::memcpy(miina, w.m, sizeof miina);
}

void write(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// A scratch game directory: solid pictures (so every sprite pixel is drawn) and a map
// of 35 walls and 20 mines.
void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/kvor-bench-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  mkdir("gfx", 0755);
  mkdir("maps", 0755);
  write("gfx/tausta.gfx", std::string(3 * 64000, char(11)));
  write("gfx/tankki.gfx",
        std::string(9600, char(100)) + std::string(9600, char(101)) + std::string(9600, char(102)));
  write("gfx/tykki.gfx", std::string(6144, char(50)));
  write("gfx/objektit.gfx", std::string(400, char(77)));
  std::string map =
      "KVOR 1.0 "
      "MAP\r\nPLAYER1\r\n20\r\n20\r\nPLAYER2\r\n280\r\n20\r\nPLAYER3\r\n150\r\n140\r\nWALLS\r\n35\r\n";
  for (int i = 0; i < 35; ++i) {
    int x = 10 + (i % 7) * 44, y = 40 + (i / 7) * 26;
    map += "WALL\r\n" + std::to_string(x) + "\r\n" + std::to_string(y) + "\r\n" + std::to_string(x + 12) +
           "\r\n" + std::to_string(y + 4) + "\r\n";
  }
  map += "MINES\r\n20\r\nEND\r\n";
  write("maps/load.map", map);

  headless::start();
  reset_state();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  Maxammo = 50, Bulletspeed = 3, Maxrange = 1000, Kimmotus = 1, Suicide = 1;
  Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 1, MAPS = 1;
  for (int k = 0; k < 3; ++k) Energia[k] = 250;
  uusipeli();

  Tank* tanks[3] = {&player1, &player2, &player3};
  for (Tank* t : tanks)
    for (int i = 0; i < MAXAMMO; ++i) t->ammus[i].create(t->x, t->y, int16_t(i % 24), 0, t->numero);
  explotion.create(160, 110, 0, 0);
  take(snapshot);
}

void BM_battle_frame(benchmark::State& state) {
  setup();
  world.refresh = Refresh{0, 0, ""};
  for (auto _ : state) {
    state.PauseTiming();
    restore(snapshot);
    state.ResumeTiming();
    battle_frame(FrameInput{});
    draw(virseg);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_battle_frame);

// The same frame only simulated, as a look-ahead runs it.
void BM_simulate_frame(benchmark::State& state) {
  setup();
  world.refresh = Refresh{0, 0, ""};
  for (auto _ : state) {
    state.PauseTiming();
    restore(snapshot);
    state.ResumeTiming();
    simulate_frame(FrameInput{});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_simulate_frame);

// The two copies every frame has to make: background into the frame buffer, frame to the screen.
void BM_frame_copies(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    movetausta();
    draw(virseg);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * 64000);
}
BENCHMARK(BM_frame_copies);

// The two above in one figure: a frame costs this many times its two copies.
void BM_frame_over_copies(benchmark::State& state) {
  setup();
  using clock = std::chrono::steady_clock;
  world.refresh = Refresh{0, 0, ""};
  double frames = 0, copies = 0;
  for (auto _ : state) {
    restore(snapshot);
    auto t0 = clock::now();
    battle_frame(FrameInput{});
    draw(virseg);
    auto t1 = clock::now();
    movetausta();
    draw(virseg);
    auto t2 = clock::now();
    frames += std::chrono::duration<double>(t1 - t0).count();
    copies += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = copies > 0 ? frames / copies : 0;
}
BENCHMARK(BM_frame_over_copies);

}  // namespace
