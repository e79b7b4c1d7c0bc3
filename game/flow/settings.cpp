// The settings and their start and default values.
#include "flow/settings.h"

// None of these has an initialiser here; reset_settings, run once before main by the constant at
// the end of the file, gives the start values.
uint8_t Playmode, Rounds, MAPS, Selectedmap, Randommap, Fastbullets, Bulletspeed, Player3, Showrefresh,
    Waitretrace, SaveSettings, Maxammo;
int16_t Maxrange;
uint8_t Kimmotus, Suicide, Usemine, Usebush;

int16_t Energia[3];
uint8_t Tanktype[3];
uint8_t Weapon[3];
int16_t up[3], dn[3], lf[3], rg[3], tr[3], sh[3];

// Also clears MAPS and SaveSettings, which set_default_settings does not touch.
void reset_settings() {
  Playmode = Rounds = MAPS = Selectedmap = Randommap = Fastbullets = Bulletspeed = 0;
  Player3 = Showrefresh = Waitretrace = SaveSettings = Maxammo = 0;
  Maxrange = 0;
  Kimmotus = Suicide = Usemine = Usebush = 0;
  for (int i = 0; i < 3; ++i) {
    Energia[i] = 75;
    Tanktype[i] = uint8_t(i);
    Weapon[i] = 0;
    up[i] = dn[i] = lf[i] = rg[i] = tr[i] = sh[i] = 0;
  }
}

// Overwrites the key bindings of all three players along with the game settings.
void set_default_settings() {
  Playmode = 0;
  Rounds = 3;
  Selectedmap = 0;
  Randommap = 1;
  Fastbullets = 0;
  Bulletspeed = 1;
  Player3 = 0;
  Waitretrace = 1;
  Showrefresh = 0;
  Maxammo = 15;
  Maxrange = 300;
  Kimmotus = Suicide = Usemine = Usebush = 1;
  // One row per control, one column per player: row 0, column 1 makes up[1] 0x12.
  const int16_t keys[6][3] = {
      {0x48, 0x12, 0x18}, {0x50, 0x20, 0x26}, {0x4B, 0x1F, 0x25},
      {0x4D, 0x21, 0x27}, {0x36, 0x56, 0x24}, {0x1D, 0x38, 0x32},
  };
  // The order must match the rows of keys, or controls would get each other's codes.
  int16_t* settings[6] = {up, dn, lf, rg, tr, sh};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i) settings[k][i] = keys[k][i];
  for (int i = 0; i < 3; ++i) {
    Energia[i] = 75;
    Tanktype[i] = uint8_t(i);
    Weapon[i] = 0;
  }
}

namespace {
// Static objects start as zero bytes; the few non-zero start values are set before main.
const bool initial_values_set = (reset_settings(), true);
}  // namespace
