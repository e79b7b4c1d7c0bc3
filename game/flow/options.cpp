// The program's own command-line options.
#include "flow/options.h"

#include <cstdio>
#include <cstring>

#include "machine.h"

const std::vector<ProgramOption> kProgramOptions = {
    {"--help", nullptr, "print this list and leave", 0},
    {"--version", nullptr, "print the version and leave", 0},
    {"--check-map", "FILE...", "tell what the game reads of each map file and warn of its faults",
     kRestOfLine},
    {"--render-map", "FILE OUT",
     "draw the battlefield of a map as a round starts on it, as PNG (mines by --seed N)", 2},
    {"--edit", "FILE", "open the map editor on a map file, new or existing", 1},
    {"--record", "FILE", "record the session as a replay into FILE", 1},
    {"--play", "FILE", "play a replay back in the window (Esc leaves, Space pauses, right arrow 4x)", 1},
    {"--timedemo", "FILE", "play a replay back headless as fast as it goes and print the rate", 1},
    {"--host", "[PORT]", "host an online game on PORT (23170 when left out)", kOptionalValue},
    {"--join", "HOST[:PORT]", "join the online game of HOST (port 23170 when left out)", 1},
    {"--net-start", "N", "host: start the online game as soon as N machines (2-3) are in", 1},
    {"--net-log", "FILE", "write an online game's confirmed controls and world hashes to FILE", 1},
    {"--match", "N", "with --headless: N rounds of computers on the shipped maps, one line per player", 1},
    {"--bots", "L1,L2[,L3]",
     "the computers' levels for --match: helppo, normaali, vaikea, mestari or 1-4; with --host or --join "
     "the levels of the players this machine drives (- a person, one level for all)",
     1},
};

bool parse_program_args(int argc, char** argv, ProgramArgs* out) {
  out->given.clear();
  out->rest.assign(argv, argv + (argc > 0 ? 1 : 0));
  for (int i = 1; i < argc; ++i) {
    const ProgramOption* option = nullptr;
    for (const ProgramOption& o : kProgramOptions)
      if (std::strcmp(argv[i], o.name) == 0) option = &o;
    if (option == nullptr) {
      out->rest.push_back(argv[i]);
      continue;
    }
    std::vector<std::string>& values = out->given[option->name];
    if (option->values == kRestOfLine) {
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) values.push_back(argv[++i]);
      if (values.empty()) {
        std::fprintf(stderr, "kvor: %s needs %s\n", option->name, option->value);
        return false;
      }
      continue;
    }
    if (option->values == kOptionalValue) {
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) values.push_back(argv[++i]);
      continue;
    }
    for (int v = 0; v < option->values; ++v) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kvor: %s needs %s\n", option->name, option->value);
        return false;
      }
      values.push_back(argv[++i]);
    }
  }
  return true;
}

void print_help() {
  std::printf("usage: kvor [OPTION]...\n\n");
  for (const ProgramOption& o : kProgramOptions) {
    std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
    std::printf("  %-24s %s\n", left.c_str(), o.help);
  }
}
