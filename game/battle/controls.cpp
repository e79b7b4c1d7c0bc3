// The players' controls: from the key table by default, or from whatever drives them.
#include "battle/controls.h"

#include "battle/world.h"
#include "virtual/input.h"

// Opposite keys don't cancel out: forward and back held together give 1 | 2 = 3.
uint8_t keyboard_controls(const Tank& t) {
  uint8_t c = 0;
  if (key[t.FORW] != 0) c |= controls::kForward;
  if (key[t.BACKW] != 0) c |= controls::kBack;
  if (key[t.TLEFT] != 0) c |= controls::kLeft;
  if (key[t.TRIGHT] != 0) c |= controls::kRight;
  // Counts only at exactly 1, where the other five keys count at any nonzero value.
  if (key[t.TCANNON] == 1) c |= controls::kCannon;
  if (key[t.SHOOT] != 0) c |= controls::kFire;
  return c;
}

namespace {

class Keyboard : public ControlSource {
 public:
  FrameInput controls() override {
    // Reads all three tanks' keys even in a two-player game; battle_frame ignores the controls of
    // tanks not alive.
    return FrameInput{{keyboard_controls(player1), keyboard_controls(player2), keyboard_controls(player3)}};
  }
};

Keyboard keyboard;
ControlSource* current = &keyboard;

}  // namespace

ControlSource& keyboard_source() { return keyboard; }
ControlSource& control_source() { return *current; }
// Keeps only the pointer and takes no ownership, so a source has to live until another replaces
// it.
void set_control_source(ControlSource* source) { current = source != nullptr ? source : &keyboard; }
