// The window's share of a frame: screen bytes to ARGB pixels, and the look that decides whether to present.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "video.h"

namespace {

struct Frame {
  uint8_t dac[768];
  uint8_t screen[64000];
  Frame() {
    for (int i = 0; i < 768; ++i) dac[i] = uint8_t((i * 7) & 63);
    for (int i = 0; i < 64000; ++i) screen[i] = uint8_t(i * 31 + i / 320);
  }
};

void BM_ArgbPalette(benchmark::State& state) {
  Frame f;
  uint32_t argb[256];
  for (auto _ : state) {
    video::argb_palette(f.dac, 0xFF, argb);
    benchmark::DoNotOptimize(argb);
  }
}
BENCHMARK(BM_ArgbPalette);

// Once per shown frame: 64000 palette look-ups into the streaming texture.
void BM_ConvertScreen(benchmark::State& state) {
  Frame f;
  uint32_t argb[256];
  video::argb_palette(f.dac, 0xFF, argb);
  std::vector<uint32_t> out(320 * 200);
  for (auto _ : state) {
    video::convert(f.screen, argb, out.data(), 320);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_ConvertScreen);

// About once per retrace period: is the screen what was last shown?
void BM_ScreenUnchangedCheck(benchmark::State& state) {
  Frame f;
  static uint8_t shown[64000];
  std::memcpy(shown, f.screen, sizeof shown);
  for (auto _ : state) {
    bool same = std::memcmp(shown, f.screen, sizeof shown) == 0;
    benchmark::DoNotOptimize(same);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_ScreenUnchangedCheck);

}  // namespace
