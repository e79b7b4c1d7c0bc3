// The fuzz target of the packet reader, shared by the fuzzer build and the test suite.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as a packet; a packet that reads must write back as the same bytes,
// otherwise this aborts. Returns 1 when the bytes were a packet, 0 when dropped.
int fuzz_packet_reader(const uint8_t* data, size_t size);
