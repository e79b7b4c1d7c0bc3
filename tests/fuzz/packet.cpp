// Packets from the network: any bytes are read without a fault, and what reads as a
// packet writes back as the very same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "net/packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net::Packet p;
  if (!net::read_packet(data, size, &p)) return 0;
  std::vector<uint8_t> again = net::write_packet(p);
  FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
  return 0;
}
