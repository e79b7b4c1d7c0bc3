// Frame copies and the drawing primitives, on the headless machine.
#include <benchmark/benchmark.h>

#include <cstring>

#include "headless.h"
#include "virtual/virtual.h"

namespace {

Surface frame, background;
uint8_t plain_from[64000], plain_to[64000];

void start() {
  headless::start();
  for (int i = 0; i < SURFACE_BYTES; ++i) background[i] = uint8_t(i * 13);
}

// The frame buffer onto the screen.
void BM_draw(benchmark::State& state) {
  start();
  uint16_t seg = segment_of(frame);
  for (auto _ : state) {
    draw(seg);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_draw);

// The background into the frame buffer through their handles, as each battle frame starts.
void BM_movetausta_copy(benchmark::State& state) {
  start();
  uint16_t from = segment_of(background), to = segment_of(frame);
  for (auto _ : state) {
    std::memcpy(surface_memory(to), surface_memory(from), 64000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_movetausta_copy);

// The same size with a plain memcpy, the yardstick for the two above.
void BM_plain_memcpy(benchmark::State& state) {
  uint8_t* to = plain_to;
  const uint8_t* from = plain_from;
  for (auto _ : state) {
    benchmark::DoNotOptimize(to);
    benchmark::DoNotOptimize(from);
    std::memcpy(to, from, 64000);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_plain_memcpy);

void BM_putpixel(benchmark::State& state) {
  start();
  uint16_t seg = segment_of(frame);
  int x = 0, y = 0;
  for (auto _ : state) {
    putpixel(x, y, uint8_t(x), seg);
    if (++x == 320) {
      x = 0;
      if (++y == 200) y = 0;
    }
  }
  benchmark::DoNotOptimize(frame[0]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_putpixel);

// A 100-pixel line on the frame buffer, pointer hide and show included.
void BM_line(benchmark::State& state) {
  start();
  uint16_t seg = segment_of(frame);
  int i = 0;
  for (auto _ : state) {
    line(10, 10 + (i & 63), 109, 50 + (i & 63), 15, seg);
    ++i;
  }
  benchmark::DoNotOptimize(frame[0]);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_line);

// A tank-sized sprite, a quarter of it transparent.
void BM_drawsprite(benchmark::State& state) {
  start();
  uint16_t seg = segment_of(frame);
  uint8_t sprite[400];
  for (int i = 0; i < 400; ++i) sprite[i] = (i % 4 == 0) ? 0 : uint8_t(i);
  int i = 0;
  for (auto _ : state) {
    drawsprite(100 + (i & 31), 100, 20, 20, sprite, 0, seg);
    ++i;
  }
  benchmark::DoNotOptimize(frame[0]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_drawsprite);

}  // namespace
