// The headless machine seen from tests and tools: virtual time, input injection, screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace headless {

// Makes a fresh headless machine the current one, as `--headless --seed N` would:
// screen memory, palette, mouse, vectors and virtual time all reset. No script.
void start(uint32_t seed = 1);

// Queues script commands (the language of `--script`) to run as virtual time passes,
// after those already queued. Returns an empty string, or "line N: reason".
// With close_at_end the window is closed when the queue runs dry.
std::string run_script(std::string_view text, bool close_at_end = false);

// True while queued script commands remain.
bool script_pending();

// Virtual seconds since start().
double now();

// Lets `seconds` of virtual time pass, delivering input and ticks on the way.
void advance(double seconds);

// Direct input, taking effect at the next poll. Codes are set-1 make codes; the
// machine sends the bytes a real keyboard sends (with 0xE0 before extended keys
// when `extended` is set).
void key_down(uint8_t code, bool extended = false);
void key_up(uint8_t code, bool extended = false);
void mouse_move(int x, int y);    // screen pixels
void mouse_buttons(int buttons);  // bit 0 left, bit 1 right, bit 2 middle
// A pad for player 1-3 holding `controls` (machine.h's kPad bits); 0 lets go.
void set_gamepad(int player, uint8_t controls);

// What the screen shows now: the 64000 shown bytes and the 6-bit hardware palette.
const uint8_t* shown_screen();
std::array<uint8_t, 768> hardware_palette();

// Writes what the screen shows now as a 320 x 200 PNG with an 8-bit colour table.
bool write_shot(const std::string& path);

// How many times wait_retrace() has returned since start().
uint64_t retraces();

}  // namespace headless
