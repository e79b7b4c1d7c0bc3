// Replays and the world value: --timedemo of a recorded three-player session, and the
// world's copy and hash against one 64000-byte memcpy in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "replay/replay.h"
#include "state.h"
#include "three_player_session.h"

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const void* bytes, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), std::streamsize(n));
}

// kvor_main as the command line would run it, its stdout set aside.
int run_kvor(std::vector<std::string> args) {
  reset_state();
  args.insert(args.begin(), "kvor");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  int status = kvor_main(int(argv.size()), argv.data());
  std::fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);
  return status;
}

// A copy of the game directory with the session recorded in it, once.
uint64_t recorded_frames() {
  static uint64_t frames = 0;
  if (frames != 0) return frames;
  fs::path dir = fs::temp_directory_path() / ("kvor-bench-replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(KVOR_GAME_DIR, dir, fs::copy_options::recursive);
  fs::current_path(dir);
  fs::remove_all("maps");
  fs::create_directory("maps");
  write("maps/kolme.map", three_player::kMap, sizeof three_player::kMap - 1);
  write("kvor.cfg", three_player::kConfig, sizeof three_player::kConfig);
  write("three.script", three_player::kScript, sizeof three_player::kScript - 1);
  if (run_kvor({"--headless", "--script", "three.script", "--seed", "1", "--record", "three.kvr"}) != 0)
    std::abort();
  Replay r;
  if (!replay::read_replay("three.kvr", &r).empty()) std::abort();
  frames = r.frames;
  return frames;
}

// The whole session as --timedemo plays it: start-up, title, menus, three rounds with
// their results screens, shutdown. The rate counts battle frames only.
void BM_timedemo(benchmark::State& state) {
  uint64_t frames = recorded_frames();
  for (auto _ : state)
    if (run_kvor({"--timedemo", "three.kvr"}) != 0) state.SkipWithError("the timedemo went out of step");
  state.counters["frames"] = double(frames);
  state.counters["fps"] =
      benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_timedemo)->Unit(benchmark::kMillisecond)->UseRealTime();

World from, to;
alignas(64) uint8_t src[64000], dst[64000];

// Lets the buffers' addresses out, so that a memory clobber keeps every copy into them.
void escape() {
  void* p[4] = {&from, &to, src, dst};
  benchmark::DoNotOptimize(p);
}

// The yardstick: one 64000-byte copy, a frame's worth of screen.
void BM_memcpy_64000(benchmark::State& state) {
  escape();
  std::memset(src, 7, sizeof src);
  for (auto _ : state) {
    std::memcpy(dst, src, sizeof dst);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sizeof src));
}
BENCHMARK(BM_memcpy_64000);

void BM_copy_world(benchmark::State& state) {
  escape();
  std::memset(&from, 7, sizeof from);
  for (auto _ : state) {
    copy_world(to, from);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sizeof(World)));
}
BENCHMARK(BM_copy_world);

void BM_hash_world(benchmark::State& state) {
  escape();
  std::memset(&from, 7, sizeof from);
  for (auto _ : state) {
    uint64_t h = hash_world(from);
    benchmark::DoNotOptimize(h);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sizeof(World)));
}
BENCHMARK(BM_hash_world);

// The hash by each path, for machines without AVX2: 0 portable, 1 SSE2, 2 the best.
void BM_hash_world_by(benchmark::State& state) {
  escape();
  std::memset(&from, 7, sizeof from);
  HashPath path = HashPath(state.range(0));
  for (auto _ : state) {
    uint64_t h = hash_bytes64_by(path, &from, sizeof from);
    benchmark::DoNotOptimize(h);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sizeof(World)));
}
BENCHMARK(BM_hash_world_by)->Arg(0)->Arg(1)->Arg(2);

void BM_compare_world(benchmark::State& state) {
  escape();
  std::memset(&from, 7, sizeof from);
  copy_world(to, from);
  for (auto _ : state) {
    bool same = same_world(to, from);
    benchmark::DoNotOptimize(same);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(sizeof(World)));
}
BENCHMARK(BM_compare_world);

// Both against the yardstick in one loop, so that one figure holds each ratio.
void BM_world_over_memcpy(benchmark::State& state) {
  escape();
  using clock = std::chrono::steady_clock;
  std::memset(&from, 7, sizeof from);
  std::memset(src, 7, sizeof src);
  double copy = 0, hash = 0, yardstick = 0;
  uint64_t h = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int i = 0; i < 64; ++i) {
      std::memcpy(dst, src, sizeof dst);
      benchmark::ClobberMemory();
    }
    auto t1 = clock::now();
    for (int i = 0; i < 64; ++i) {
      copy_world(to, from);
      benchmark::ClobberMemory();
    }
    auto t2 = clock::now();
    for (int i = 0; i < 64; ++i) {
      h += hash_world(from);
      benchmark::ClobberMemory();
    }
    auto t3 = clock::now();
    yardstick += std::chrono::duration<double>(t1 - t0).count();
    copy += std::chrono::duration<double>(t2 - t1).count();
    hash += std::chrono::duration<double>(t3 - t2).count();
  }
  benchmark::DoNotOptimize(h);
  state.counters["copy_x"] = copy / yardstick;
  state.counters["hash_x"] = hash / yardstick;
}
BENCHMARK(BM_world_over_memcpy);

}  // namespace
