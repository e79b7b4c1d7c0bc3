// The program's own command-line options; the machine's (--headless, --seed, ...) pass on.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ProgramOption {
  const char* name;   // "--record"
  const char* value;  // the values' names in the usage ("FILE"), nullptr when it takes none
  const char* help;   // one line
  int values = 1;     // how many values follow it; kRestOfLine: every argument up to the next "--"
};
constexpr int kRestOfLine = -1;

// Every option the program itself takes, in the order --help lists them.
extern const std::vector<ProgramOption> kProgramOptions;

struct ProgramArgs {
  std::map<std::string, std::vector<std::string>> given;  // option -> its values
  std::vector<std::string> rest;                          // program name and the machine's options
  bool has(const std::string& name) const { return given.count(name) != 0; }
  const std::string& value(const std::string& name) const { return given.at(name).front(); }
};

// Takes the program's options out of argv. A missing value gives one line naming the
// option on stderr and false (the caller exits with status 2).
bool parse_program_args(int argc, char** argv, ProgramArgs* out);

// The usage and one line per option, the machine's included, on stdout.
void print_help();
