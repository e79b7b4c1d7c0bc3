// libFuzzer's entry into the packet reader.
#include "packet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_packet_reader(data, size);
  return 0;
}
