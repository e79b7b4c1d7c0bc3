// An online game: the lobby, the battle over rollback, pauses, leaving and failing.
// Speaks packets through the machine's network card; nothing here opens a socket.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/controls.h"

namespace net {

constexpr uint16_t kDefaultPort = 23170;
constexpr int kSilentMs = 5000;  // a peer silent this long is dropped

struct SessionOptions {
  bool host = true;
  std::string address;          // the host to join
  uint16_t port = kDefaultPort;
  std::string log_path;         // when set: every confirmed frame's controls and world hash
  int start_with = 0;           // a host starts by itself once this many machines are in
  // A computer of this level on each player this machine drives (its controls go out as
  // the machine's own); -1 a person at the keyboard.
  int8_t computer[3] = {-1, -1, -1};
};

// Reads "HOST", "HOST:PORT" or "PORT" (for --host); false for a port outside 1-65535.
bool parse_address(const std::string& text, bool port_only, std::string* host, uint16_t* port);

// Where the confirmed controls of every online frame go, in order (a replay writer's
// input); empty for none.
using ConfirmedSink = std::function<void(int32_t frame, const FrameInput& in)>;
void set_confirmed_sink(ConfirmedSink sink);

// Every online game's replay is also written to `path` (--record), from --host, --join
// or the menu alike; "" for none.
void set_record_path(const std::string& path);

// Plays one online game from its lobby to its end and returns then, with the machine's
// settings and maps as they were before. The line that ended it (who left, a mismatch,
// a refusal) is shown on the screen until a key or a few seconds pass.
void play_online(const SessionOptions& options);

}  // namespace net
