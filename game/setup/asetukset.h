// The settings screen (F2): game settings, the map, and the way to the other two screens.
#pragma once

void asetukset();
void drawasetukset();
