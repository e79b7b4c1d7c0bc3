// The player setup screen: a player's keys, tank, energy and weapon; the key names.
#pragma once

// The setup screen of player page + 1 (page 0-2).
void maarita(int page);
// The name of key code k as the setup screen shows it ("TYHJÄ" for none).
const char* retkey(int k);
