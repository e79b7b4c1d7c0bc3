// The network card over ENet.
#include <enet/enet.h>

#include <cstdio>

#include "net.h"

namespace machine::net {

namespace {

// The longest that close() waits for peers to confirm, so starting a new session can block this
// long too.
constexpr enet_uint32 kCloseMs = 500;

bool initialised = false;
ENetHost* endpoint = nullptr;
// A slot is emptied rather than erased, so the other peers keep their numbers.
std::vector<ENetPeer*> peers;  // by peer number; null when free
bool joiner = false;

// ENet is initialised once; a failure leaves the flag false, so the next call tries again. Closing
// any earlier endpoint here lets host() and join() begin with no peers.
bool start_enet(std::string* error) {
  if (!initialised) {
    if (enet_initialize() != 0) {
      *error = "ENet ei k\x84ynnisty";
      return false;
    }
    initialised = true;
  }
  close();
  return true;
}

int number_of(ENetPeer* p) {
  for (size_t i = 0; i < peers.size(); ++i)
    if (peers[i] == p) return int(i);
  return -1;
}

}  // namespace

bool host(uint16_t port, int max_peers, std::string* error) {
  if (!start_enet(error)) return false;
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = port;
  // Two channels, used by send(): 0 for reliable packets, 1 for the rest. The zeros set no
  // bandwidth limit.
  endpoint = enet_host_create(&address, size_t(max_peers), 2, 0, 0);
  if (endpoint == nullptr) {
    *error = "Porttia " + std::to_string(port) + " ei saatu k\x84ytt\x94\x94n";
    return false;
  }
  peers.assign(size_t(max_peers), nullptr);
  joiner = false;
  return true;
}

bool join(const std::string& name, uint16_t port, std::string* error) {
  if (!start_enet(error)) return false;
  ENetAddress address;
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    *error = "Konetta " + name + " ei l\x94ydy";
    return false;
  }
  address.port = port;
  endpoint = enet_host_create(nullptr, 1, 2, 0, 0);
  if (endpoint == nullptr) {
    *error = "Verkkoyhteytt\x84 ei saatu avattua";
    return false;
  }
  // This only begins the handshake. True from join() means an attempt is under way; poll() later
  // reports Connected or Disconnected.
  ENetPeer* p = enet_host_connect(endpoint, &address, 2, 0);
  if (p == nullptr) {
    *error = "Verkkoyhteytt\x84 ei saatu avattua";
    close();
    return false;
  }
  // Stored before the handshake ends, so that poll() recognises the host as peer 0 when it
  // connects.
  peers.assign(1, p);
  joiner = true;
  return true;
}

Event poll(int wait_ms) {
  Event out;
  if (endpoint == nullptr) return out;
  ENetEvent e;
  // Takes at most one event a call, so callers repeat to drain the queue. A negative wait becomes
  // 0; cast directly, -1 would be about 49 days.
  if (enet_host_service(endpoint, &e, enet_uint32(wait_ms > 0 ? wait_ms : 0)) <= 0) return out;
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      int n = number_of(e.peer);
      // A peer new to a host takes the lowest free slot, so a number is reused after its owner has
      // left.
      if (n < 0)
        for (size_t i = 0; i < peers.size(); ++i)
          if (peers[i] == nullptr) {
            peers[i] = e.peer;
            n = int(i);
            break;
          }
      if (n < 0) {
        // No slot is free: the reset drops the peer without notifying it.
        enet_peer_reset(e.peer);
        return out;
      }
      out.kind = Event::Connected;
      out.peer = n;
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
      out.kind = Event::Received;
      out.peer = number_of(e.peer);
      // Copied out first, because the packet is ours to destroy, even when its sender has no
      // number.
      out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      if (out.peer < 0) out.kind = Event::None;
      break;
    case ENET_EVENT_TYPE_DISCONNECT: {
      int n = number_of(e.peer);
      if (n >= 0) peers[size_t(n)] = nullptr;
      out.kind = n >= 0 ? Event::Disconnected : Event::None;
      out.peer = n;
      break;
    }
    default:
      break;
  }
  return out;
}

void send(int peer, const std::vector<uint8_t>& bytes, bool reliable) {
  if (peer < 0 || size_t(peer) >= peers.size() || peers[size_t(peer)] == nullptr) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet owns the packet only once it is queued; on failure it must be destroyed here.
  if (enet_peer_send(peers[size_t(peer)], reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
}

void flush() {
  if (endpoint) enet_host_flush(endpoint);
}

void disconnect(int peer) {
  if (peer < 0 || size_t(peer) >= peers.size() || peers[size_t(peer)] == nullptr) return;
  // Queued packets go out first. The slot stays taken until poll() sees the disconnect event.
  enet_peer_disconnect_later(peers[size_t(peer)], 0);
}

int round_trip_ms(int peer) {
  if (peer < 0 || size_t(peer) >= peers.size() || peers[size_t(peer)] == nullptr) return -1;
  return int(peers[size_t(peer)]->roundTripTime);
}

void set_timeout_ms(int peer, int ms) {
  if (peer < 0 || size_t(peer) >= peers.size() || peers[size_t(peer)] == nullptr) return;
  // The 0 selects ENet's default retry limit. With equal minimum and maximum, a peer that leaves
  // reliable data unacknowledged for about ms is dropped.
  enet_peer_timeout(peers[size_t(peer)], 0, enet_uint32(ms), enet_uint32(ms));
}

uint32_t now_ms() {
  if (!initialised) {
    std::string unused;
    // Cannot close a live session: an endpoint exists only after ENet has been initialised.
    start_enet(&unused);
  }
  return enet_time_get();
}

uint64_t bytes_sent() { return endpoint ? endpoint->totalSentData : 0; }

void close() {
  if (endpoint) {
    // What is queued (a last word: who left, why) gets there before the link ends; a
    // peer that does not answer is let go after a moment.
    int open = 0;
    for (ENetPeer* p : peers)
      if (p) {
        enet_peer_disconnect_later(p, 0);
        ++open;
      }
    enet_uint32 until = enet_time_get() + kCloseMs;
    ENetEvent e;
    // The signed difference survives the clock's 32-bit wrap: until 100 and now 0xFFFFFFF0 still
    // leave 116 ms.
    while (open > 0 && int32_t(until - enet_time_get()) > 0)
      if (enet_host_service(endpoint, &e, 10) > 0) {
        // Late data is discarded, but its packet must still be freed.
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) --open;
      }
    for (ENetPeer*& p : peers)
      if (p) {
        enet_peer_reset(p);
        p = nullptr;
      }
    enet_host_destroy(endpoint);
    endpoint = nullptr;
  }
  // With no slots left, every peer number fails the range checks above.
  peers.clear();
}

}  // namespace machine::net
