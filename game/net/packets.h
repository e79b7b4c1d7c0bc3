// The packets of an online game: what each one holds and how it is read from bytes and
// written to them. Every packet is versioned and every size, player and frame checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/config.h"

namespace net {

constexpr uint8_t kProtocolVersion = 1;
constexpr int kMachines = 3;          // the host is machine 0
constexpr int kMaxInputFrames = 64;   // controls of one player in one packet
constexpr int kMaxMapFiles = 255;
constexpr size_t kMaxMapBytes = 60000;
constexpr size_t kMaxName = 64;       // a map file's name, a version, a machine's name
constexpr int32_t kMaxFrame = 0x7FFFFFF0;

enum class Type : uint8_t {
  Hello = 1,  // joiner: its program version
  Refuse,     // host: why the joiner cannot come in
  Welcome,    // host: the machine number given to the joiner
  Lobby,      // host: who is in and which players each drives
  Choose,     // joiner: the players it wants to drive
  Settings,   // host: the settings file's bytes
  MapFile,    // host: one map file
  Start,      // host: the battle begins
  Inputs,     // anyone: players' controls, with the frames the sender has
  Hash,       // anyone: the world hash after a frame
  Pause,      // anyone: pause on (results or map info shown) or off
  Leave,      // anyone: a machine has left, or the game stops
};

enum class Refusal : uint8_t { Full = 1, Version, Started };
enum class Reason : uint8_t { Quit = 1, Silent, OutOfStep, Refused };

struct InputBlock {
  uint8_t player = 0;  // 0-2
  int32_t start = 0;   // first frame
  uint8_t count = 0;   // 1-kMaxInputFrames
  uint8_t held[kMaxInputFrames] = {};
};

// One packet, read or to be written; only the fields of its type mean anything.
struct Packet {
  Type type = Type::Hello;
  std::string text;                     // Hello: version; MapFile: file name
  uint8_t code = 0;                     // Refuse: Refusal; Welcome, Leave, Pause: a machine
  uint8_t on = 0;                       // Pause: 1 on, 0 off
  uint8_t drives[kMachines] = {};       // Lobby/Start: players (bits) each machine drives; Choose: [0]
  uint8_t present = 0;                  // Lobby: machines in (bits)
  uint8_t settings[kConfigBytes] = {};  // Settings
  uint8_t index = 0, count = 0;         // MapFile: this file's place and how many there are
  std::vector<uint8_t> bytes;           // MapFile
  uint32_t seed = 0;                    // Start: the generator's state
  uint8_t map = 0;                      // Start: the selected map's index
  int32_t frame = 0;                    // Inputs: sender's next frame; Hash, Leave, Pause: a frame
  int32_t known[3] = {};                // Inputs: frames the sender has of each player
  uint8_t blocks = 0;                   // Inputs: 0-3
  InputBlock block[3];
  uint64_t hash = 0;                    // Hash
  uint8_t reason = 0;                   // Leave: Reason
};

// A map file's name as it may travel: a plain file name of at most kMaxName bytes, no
// directory, nothing hidden, no control bytes.
bool file_name_ok(const std::string& name);

// The bytes of a packet: "KV", the protocol version, the type, then its fields,
// integers little-endian.
std::vector<uint8_t> write_packet(const Packet& p);

// Reads a packet; false for anything not exactly one well-formed packet of this
// protocol version: a wrong header, a short or long body, a player, machine or frame
// out of range, controls outside the six bits.
bool read_packet(const uint8_t* data, size_t size, Packet* out);

// The version a packet says, or -1 without the header: how a refusal tells a joiner
// of another version what went wrong.
int packet_version(const uint8_t* data, size_t size);

}  // namespace net
