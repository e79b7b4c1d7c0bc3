// The replay file: what the machine told the game in one session, and the world's hash now and then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "flow/config.h"
#include "machine.h"

// All numbers little-endian:
//   magic "KVORREP" 0x1A, u16 version, u32 seed, u64 calls, u64 frames,
//   u32 listings { u32 names { u16 length, bytes } },
//   u32 files { u16 path length, path, u8 found, u32 length, bytes },
//   u64 events { varint calls since the previous event, u8 kind,
//                key: u8 byte | tick | mouse: u16 x, u8 y, u8 buttons | close },
//   u32 hashes { u64 }, one for every 70 frames, and nothing after.
// The files are kvor.cfg (its 65 bytes) and every map file as the game read them.
//
// An online game is kept otherwise: its packets are on no tape, so what it keeps is
// what every machine of the game agreed on.
//   magic "KVORNET" 0x1A, u16 version, 65 settings bytes, u32 seed, u8 selected map,
//   u8 map count, u16 files { u16 name length, name, u32 length, bytes },
//   u32 frames, for each of the 3 players: u32 runs { u8 controls, varint frames },
//   u32 hashes { u64 }, one for every 35 frames, and nothing after.
struct OnlineGame {
  uint8_t settings[kConfigBytes] = {};  // the host's, as the game played them
  uint32_t seed = 0;                    // the generator's state at the start
  uint8_t map = 0;                      // Selectedmap
  uint8_t maps = 0;                     // MAPS as the game counted them
  std::vector<std::pair<std::string, std::vector<uint8_t>>> map_files;  // in search order
  std::vector<FrameInput> frames;       // the confirmed controls of every frame
  std::vector<uint64_t> hashes;         // the world's hash after frame 35, 70, ...
};

struct Replay {
  machine::Tape tape;
  uint64_t frames = 0;           // battle frames in the session
  std::vector<uint64_t> hashes;  // the world's hash after frame 70, 140, ...
  bool online = false;           // an online game: `game` holds it, the rest is empty
  OnlineGame game;
};

constexpr char kReplayMagic[8] = {'K', 'V', 'O', 'R', 'R', 'E', 'P', '\x1A'};
constexpr uint16_t kReplayVersion = 1;
constexpr int kHashEveryFrames = 70;
constexpr char kOnlineReplayMagic[8] = {'K', 'V', 'O', 'R', 'N', 'E', 'T', '\x1A'};
constexpr uint16_t kOnlineReplayVersion = 1;
// Limits a reader holds a file to, far beyond any session.
constexpr size_t kMaxReplayBytes = size_t(64) << 20;
constexpr uint32_t kMaxKeptFileBytes = 1u << 20;
constexpr size_t kMaxNameBytes = 255;

std::string encode_replay(const Replay& r);

// Reads untrusted bytes, a session or an online game. Returns "" and fills *out, or the
// reason it is no replay we can play: "not a replay", "truncated", "version N (this kvor
// plays 1)" or "damaged (what)".
std::string decode_replay(const uint8_t* data, size_t size, Replay* out);
