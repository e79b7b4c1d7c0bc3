// Replay files: any bytes are read without a fault, and what reads as a replay writes
// back as the very same bytes.
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay r;
  if (!decode_replay(data, size, &r).empty()) return 0;
  std::string again = encode_replay(r);
  FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  return 0;
}
