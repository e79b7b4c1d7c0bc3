// Fuzzing the replay reader: any bytes are read without a fault, and what reads as a
// replay writes back as the very same bytes.
#include <cstdint>
#include <cstring>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay r;
  if (!decode_replay(data, size, &r).empty()) return 0;
  std::string again = encode_replay(r);
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) __builtin_trap();
  return 0;
}
