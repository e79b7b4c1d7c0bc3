// The game frame loop: one battle frame after another until Esc or the last round.
#pragma once

#include "battle/controls.h"

void peli();

// One battle frame into the frame buffer, driven by the players' controls: background,
// tanks, mines, projectiles, bushes, hits, the explosion, the status line and the frame rate.
void battle_frame(const FrameInput& in);
