// The palette and picture buffers, and the reset of the whole program state.
#include "state.h"

#include <cstring>

#include "battle/controls.h"
#include "battle/round_setup.h"
#include "flow/extra_settings.h"
#include "flow/services.h"
#include "machine.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

// Defines the palette and picture buffers that the program shares, passes the players' key
// settings on to the tanks and pads, and puts the shared state back to its start values by running
// the other modules' resets in turn.
uint8_t palette[768];
Surface virtscr;
Surface tausta;
uint16_t virseg;
uint16_t taustaseg;
bool frame_draws = true;

void setplayerkeys() {
  player1.setkeys(up[0], dn[0], lf[0], rg[0], tr[0], sh[0]);
  player2.setkeys(up[1], dn[1], lf[1], rg[1], tr[1], sh[1]);
  player3.setkeys(up[2], dn[2], lf[2], rg[2], tr[2], sh[2]);
  for (int k = 0; k < 3; ++k) {
    // Same order as in the setkeys calls. Pads count from 1 and the key arrays from 0, so k = 2
    // sets pad 3.
    const int16_t keys[6] = {up[k], dn[k], lf[k], rg[k], tr[k], sh[k]};
    machine::set_pad_keys(k + 1, keys);
  }
}

void reset_state() {
  reset_settings();
  read_extra_settings_text("");
  reset_world();
  std::memset(palette, 0, sizeof palette);
  std::memset(virtscr, 0, sizeof virtscr);
  std::memset(tausta, 0, sizeof tausta);
  virseg = taustaseg = 0;
  reset_services();
  reset_wallindex();
  set_control_source(nullptr);
  reset_graphics();
  frame_draws = true;
  reset_input();
  reset_toolkit();
  clear_round_map();
}
