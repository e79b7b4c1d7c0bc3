// databuild [--preview DIR] GAME_DIR: writes the game's font, palettes and pictures from the
// sources in data/; with --preview also PNG pictures of the interface screens into DIR.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common.h"

int main(int argc, char** argv) {
  std::string preview;
  if (argc == 4 && std::strcmp(argv[1], "--preview") == 0) {
    preview = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: databuild [--preview DIR] GAME_DIR\n");
    return 2;
  }
  data::Paths paths{KVOR_DATA_DIR, argv[1]};
  try {
    data::build_font(paths);
    data::build_ui(paths);
    data::build_battle(paths);
    data::build_icon(paths);
    if (!preview.empty()) data::write_previews(paths, preview);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "databuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
