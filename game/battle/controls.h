// One player's six controls in one frame: all that a battle reads of its players.
#pragma once

#include <cstdint>

class Tank;

// A set of controls held in a frame, as bits.
namespace controls {
constexpr uint8_t kForward = 1 << 0;
constexpr uint8_t kBack = 1 << 1;
constexpr uint8_t kLeft = 1 << 2;
constexpr uint8_t kRight = 1 << 3;
constexpr uint8_t kCannon = 1 << 4;
constexpr uint8_t kFire = 1 << 5;
constexpr uint8_t kAll = 0x3F;
}  // namespace controls

// The controls of the three players for one frame, index 0 for player 1.
struct FrameInput {
  uint8_t controls[3];
};

// The keys of tank t's settings that the key table holds now.
uint8_t keyboard_controls(const Tank& t);

// The seam between the players and the battle: before every battle frame peli() asks
// the current source for the three players' controls. People at the keyboard are the
// default; a replay, a computer player or a network peer installs a source of its own.
class ControlSource {
 public:
  virtual ~ControlSource() = default;
  virtual FrameInput controls() = 0;
};

// The key table (and, where the machine has them, the gamepads) of all three players.
ControlSource& keyboard_source();
// The source peli() reads; never null. Setting nullptr puts the keyboard back.
ControlSource& control_source();
void set_control_source(ControlSource* source);
