// A yardstick, not the game: the least a program pays to stream a 320 x 200 picture into a window at 70 Hz.
// Usage: bare_stream SECONDS [W H]. Measured beside the game by scripts/window_bench.sh.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  int w = argc > 3 ? std::atoi(argv[2]) : 960, h = argc > 3 ? std::atoi(argv[3]) : 720;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare_stream", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200)
               : nullptr;
  if (!texture) return 1;
  const uint64_t freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
  for (uint64_t frame = 0;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
    }
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < 320; ++x) row[x] = 0xFF000000u | uint32_t((x + y + frame) * 2654435761u >> 8);
      }
      SDL_UnlockTexture(texture);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // The next 1/70 s boundary, slept to, not spun.
    uint64_t next = start + (frame + 1) * freq / 70;
    uint64_t now = SDL_GetPerformanceCounter();
    if (double(now - start) / double(freq) >= seconds) break;
    if (next > now) SDL_Delay(Uint32((next - now) * 1000 / freq));
  }
  SDL_Quit();
  return 0;
}
