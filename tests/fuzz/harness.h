// What every fuzz harness shares. A harness is one file defining LLVMFuzzerTestOneInput,
// which libFuzzer drives under clang and the corpus suite replays under any compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A private directory for the files a harness writes; the harness runs inside it, so
// the game's relative paths land there. Made on the first call.
const std::string& scratch_dir();

// Writes size bytes as the file `name` of the scratch directory, replacing any old one.
void write_file(const char* name, const void* data, size_t size);

// Open file descriptors of the process: a reader must leave as many as it found.
int open_descriptors();

// A broken guarantee: names it and aborts, which both drivers report as a finding.
[[noreturn]] void fail(const char* file, int line, const char* what);

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                  \
  do {                                                    \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, #cond); \
  } while (0)
