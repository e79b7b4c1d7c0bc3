// Any compiler: a harness over its corpus and over seeded mutations of it, as a GoogleTest,
// so every build exercises the harnesses even where libFuzzer is not to be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "harness.h"

namespace {

std::vector<std::vector<uint8_t>> corpus() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(KVOR_FUZZ_CORPUS))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::vector<uint8_t>> inputs;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

// A small generator of our own, so the mutations are the same on every machine.
struct Mutator {
  uint64_t state;
  uint32_t next(uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return n ? uint32_t((state >> 33) % n) : 0;
  }
  void mutate(std::vector<uint8_t>* v) {
    switch (next(4)) {
      case 0:  // a byte changed
        if (!v->empty()) (*v)[next(uint32_t(v->size()))] = uint8_t(next(256));
        break;
      case 1:  // cut short
        v->resize(next(uint32_t(v->size()) + 1));
        break;
      case 2:  // a byte inserted
        v->insert(v->begin() + next(uint32_t(v->size()) + 1), uint8_t(next(256)));
        break;
      default:  // a run removed
        if (!v->empty()) {
          size_t at = next(uint32_t(v->size()));
          v->erase(v->begin() + long(at), v->begin() + long(std::min(v->size(), at + 1 + next(16))));
        }
        break;
    }
  }
};

constexpr int kMutationsPerInput = 200;

TEST(FuzzCorpus, EveryInputKeepsTheGuarantees) {
  auto inputs = corpus();
  ASSERT_FALSE(inputs.empty()) << "no corpus in " << KVOR_FUZZ_CORPUS;
  for (const auto& input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());
  LLVMFuzzerTestOneInput(nullptr, 0);
}

TEST(FuzzCorpus, SeededMutationsKeepTheGuarantees) {
  auto inputs = corpus();
  ASSERT_FALSE(inputs.empty());
  Mutator m{20261223};
  for (const auto& input : inputs) {
    std::vector<uint8_t> v = input;
    for (int i = 0; i < kMutationsPerInput; ++i) {
      m.mutate(&v);
      LLVMFuzzerTestOneInput(v.data(), v.size());
      if (m.next(8) == 0) v = input;
    }
  }
}

}  // namespace
