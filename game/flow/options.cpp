// The program's own command-line options.
#include "flow/options.h"

#include <cstdio>
#include <cstring>

#include "machine.h"

// Splits the command line between the program and the machine layer, and prints the help. Both the
// parser and the help walk this one table, so a new row is recognised and listed at once. A
// recognised option goes into given with its values, and anything else goes into rest, which
// kvor_main hands to machine::start: "kvor --host 5000 --headless" gives --host the value 5000 and
// leaves "kvor --headless".
const std::vector<ProgramOption> kProgramOptions = {
    {"--help", nullptr, "print this list and leave", 0},
    {"--version", nullptr, "print the version and leave", 0},
    {"--check-map", "FILE...", "what the game reads of each map, with a warning per fault", kRestOfLine},
    {"--render-map", "FILE OUT", "the map's battlefield as a round starts, as PNG (--seed N)", 2},
    {"--edit", "FILE", "open the map editor on a map file, new or existing", 1},
    {"--record", "FILE", "record the session as a replay into FILE", 1},
    {"--play", "FILE", "play a replay in the window (Esc, Space pauses, right 4x)", 1},
    {"--timedemo", "FILE", "play a replay headless at full speed, print the rate", 1},
    {"--host", "[PORT]", "host an online game on PORT (23170 when left out)", kOptionalValue},
    {"--join", "HOST[:PORT]", "join the online game of HOST (port 23170 when left out)", 1},
    {"--net-start", "N", "host: start as soon as N machines (2-3) are in", 1},
    {"--net-log", "FILE", "an online game's confirmed controls and hashes to FILE", 1},
    {"--match", "N", "with --headless: N rounds of computers, a line per player", 1},
    {"--bots", "L1,L2[,L3]", "computers' levels (helppo...mestari, 1-4; - a person) for --match or online",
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
    // The lookup creates the entry even when no value follows, so kvor_main can find --host with
    // an empty list. A repeated option adds to the same list.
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
    // A fixed count takes the next arguments whatever they begin with, unlike the two cases above
    // that stop at "--".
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
    // The column is 21 wide, which "--render-map FILE OUT" fills exactly; a longer left side would
    // push its help text out of line.
    std::printf("  %-21s %s\n", left.c_str(), o.help);
  }
  std::printf("%s", machine::option_help().c_str());
}
