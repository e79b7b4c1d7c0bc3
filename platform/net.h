// The network card of the machine: byte packets to and from peers over ENet, nothing
// of what they mean. One endpoint at a time: a host listening on a port, or a joiner
// connected to one host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::net {

struct Event {
  enum Kind { None, Connected, Received, Disconnected } kind = None;
  int peer = -1;              // 0 ... max_peers - 1 on a host, 0 for a joiner's host
  std::vector<uint8_t> data;  // Received
};

// Listens on `port` of every address for up to max_peers joiners. False with a line in
// *error when the port cannot be taken.
bool host(uint16_t port, int max_peers, std::string* error);

// Starts connecting to a host by name or address; Connected or Disconnected follows
// from poll(). False with a line in *error when the name is not found.
bool join(const std::string& name, uint16_t port, std::string* error);

// The next event, waiting for one at most wait_ms milliseconds of real time (0: only
// what has arrived). None when nothing came.
Event poll(int wait_ms);

// reliable: delivered once and in order; otherwise it may be lost, which the sender's
// redundancy covers.
void send(int peer, const std::vector<uint8_t>& bytes, bool reliable);

// Sends what is queued at once.
void flush();

// Ends the link to a peer after what is queued for it; Disconnected follows.
void disconnect(int peer);

// Round trip to a peer as measured, milliseconds; -1 for no such peer.
int round_trip_ms(int peer);

// A peer silent this long is dropped with Disconnected.
void set_timeout_ms(int peer, int ms);

// Real milliseconds on the network's own clock.
uint32_t now_ms();

// Bytes handed to the operating system since host() or join(), headers included.
uint64_t bytes_sent();

// Closes the endpoint and every link at once.
void close();

}  // namespace machine::net
