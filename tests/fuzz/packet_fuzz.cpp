// The packet reader under fuzzing: no crash, and every packet read is exactly its bytes.
#include "packet_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/packets.h"

int fuzz_packet_reader(const uint8_t* data, size_t size) {
  net::Packet p;
  if (!net::read_packet(data, size, &p)) return 0;
  std::vector<uint8_t> again = net::write_packet(p);
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) {
    std::fprintf(stderr, "packet of type %d reads back as other bytes\n", int(p.type));
    std::abort();
  }
  return 1;
}
