// The keyboard and timer interrupt services.
#include "flow/services.h"

#include "machine.h"
#include "state.h"

Polled<uint8_t> kavail;

namespace {
machine::InterruptHandler vanha_i9;
machine::InterruptHandler vanha_i1c;
}  // namespace

void i9() {
  uint8_t c = machine::keyboard_port();
  // Prefix bytes are taken as they come: 0xE0 is the break of 0x60, so the cursor keys
  // share their entries with the keypad's and right Ctrl and Alt with the left ones.
  if (c < 0x80) {
    key.set(c, 1);
    lastkey = c;
    kavail = 1;
  } else {
    key.set(c - 0x80, 0);
    kavail = 0;
  }
}

void i1c() { Timer = int32_t(uint32_t(Timer) + 1u); }  // wraps as the 32-bit counter did

void reset_services() {
  kavail = 0;
  vanha_i9 = nullptr;
  vanha_i1c = nullptr;
}

void install_services() {
  vanha_i9 = machine::get_vector(machine::kKeyboardVector);
  machine::set_vector(machine::kKeyboardVector, i9);
  vanha_i1c = machine::get_vector(machine::kTimerVector);
  machine::set_vector(machine::kTimerVector, i1c);
}

void remove_services() {
  machine::set_vector(machine::kTimerVector, vanha_i1c);
  machine::set_vector(machine::kKeyboardVector, vanha_i9);
}
