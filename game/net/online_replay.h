// An online game's replay played back: the battle from the confirmed controls alone.
#pragma once

#include <cstdint>

#include "replay/replay_file.h"

namespace net {

struct ReplayResult {
  int64_t frames = 0;  // confirmed frames run
  int64_t lost = -1;   // the frame at which it went out of step, -1 when it played through
  bool left = false;   // the viewer left (Esc or the window closed)
};

// On the machine started (a window, or the headless one kept open): the battle run as
// the rollback runs confirmed frames, every stored hash checked. In a window it is paced
// at 70 frames a second; Esc leaves, Space pauses, a held right arrow runs 4x fast.
ReplayResult play_online_game(const OnlineGame& g, bool window);

}  // namespace net
