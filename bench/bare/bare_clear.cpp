// A yardstick, not the game: the least a program pays to clear and present a window at 70 Hz.
// Usage: bare_clear SECONDS [W H]. Measured beside the game by scripts/window_bench.sh.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  int w = argc > 3 ? std::atoi(argv[2]) : 960, h = argc > 3 ? std::atoi(argv[3]) : 720;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare_clear", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) return 1;
  const uint64_t freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
  for (uint64_t frame = 0;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
    }
    SDL_SetRenderDrawColor(renderer, uint8_t(frame), 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    uint64_t next = start + (frame + 1) * freq / 70;
    uint64_t now = SDL_GetPerformanceCounter();
    if (double(now - start) / double(freq) >= seconds) break;
    if (next > now) SDL_Delay(Uint32((next - now) * 1000 / freq));
  }
  SDL_Quit();
  return 0;
}
