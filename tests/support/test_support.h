// Helpers shared by the test suites: fresh machines, scratch game directories, PNG reading, hashes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A fresh headless machine with virtual time 0 and the given seed.
void fresh_machine(uint32_t seed = 1);

// A new empty directory under the system's temporary directory.
std::string temp_dir();

// Makes a fresh copy of the built game directory (executable, data, maps) and changes
// into it, so that a test can read and write kvor.cfg and maps freely. Returns its path.
std::string enter_game_copy();

// Changes into `dir` (created if missing); returns the previous working directory.
std::string enter_dir(const std::string& dir);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// FNV-1a over bytes, for comparing frames.
uint64_t hash_bytes(const uint8_t* data, size_t size);

// Reads an 8-bit palette PNG: pixels (width * height indices) and its colour table (RGB).
struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
};
bool read_indexed_png(const std::string& path, IndexedPng* out);

}  // namespace test
