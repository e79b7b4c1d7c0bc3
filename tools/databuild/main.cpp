// databuild GAME_DIR: writes the game's font, palettes and pictures from the sources in data/.
#include <cstdio>
#include <exception>

#include "common.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: databuild GAME_DIR\n");
    return 2;
  }
  data::Paths paths{KVOR_DATA_DIR, argv[1]};
  try {
    data::build_font(paths);
    data::build_ui(paths);
    data::build_battle(paths);
    data::build_icon(paths);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "databuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
