// The program's own command-line options.
#include "flow/options.h"

#include <cstdio>
#include <cstring>

#include "machine.h"

const std::vector<ProgramOption> kProgramOptions = {
    {"--help", nullptr, "print this list and leave"},
    {"--version", nullptr, "print the version and leave"},
    {"--match", "N", "with --headless: N rounds of computers on the shipped maps, one line per player"},
    {"--bots", "L1,L2[,L3]", "the computers' levels for --match: helppo, normaali, vaikea, mestari or 1-4"},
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
    if (option->value != nullptr) {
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
