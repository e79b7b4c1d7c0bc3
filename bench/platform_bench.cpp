// The window's share of a frame: screen bytes to pixels, the one-pass scalers, and the look that decides
// whether to present.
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

// One shown frame in our own code: the screen scaled into a window-sized output with the
// pointer over it, as the window's surface gets it without a fast renderer.
void BM_Scale(benchmark::State& state) {
  Frame f;
  uint32_t argb[256];
  video::argb_palette(f.dac, 0xFF, argb);
  auto scale = video::Scale(state.range(0));
  int w = int(state.range(1)), h = int(state.range(2));
  std::vector<uint32_t> out(size_t(w) * h);
  video::Scaler scaler;
  scaler.configure(scale, w, h);
  video::PointerOverlay pointer;
  pointer.shown = true;
  pointer.x = 150;
  pointer.y = 90;
  for (auto _ : state) {
    scaler.draw(f.screen, argb, pointer, out.data(), w);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const video::Rect& p = scaler.picture();
  state.SetBytesProcessed(int64_t(state.iterations()) * p.w * p.h * 4);
  state.SetLabel(std::string(video::scale_name(scale)) + " " + std::to_string(p.w) + "x" +
                 std::to_string(p.h));
}
BENCHMARK(BM_Scale)->ArgsProduct({{0, 1, 2}, {960}, {720}})->ArgsProduct({{0, 1, 2}, {1920}, {1080}});

// The letterbox, drawn when the window changes size or colour 0 changes.
void BM_FillBars(benchmark::State& state) {
  std::vector<uint32_t> out(size_t(1920) * 1080);
  video::Scaler scaler;
  scaler.configure(video::Scale::kSharp, 1920, 1080);
  for (auto _ : state) {
    scaler.fill_bars(0xFF000000u, out.data(), 1920);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillBars);

}  // namespace
