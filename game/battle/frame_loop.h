// The game frame loop: one battle frame after another until Esc or the last round.
#pragma once

#include "battle/controls.h"

void peli();

// One battle frame into the frame buffer, driven by the players' controls: background,
// tanks, mines, projectiles, bushes, hits, the explosion, the status line and the frame rate.
void battle_frame(const FrameInput& in);

// The same frame without drawing: the world ends exactly as after battle_frame, the
// random numbers that drawing takes included, and the frame buffer is left alone.
// For looking ahead and for battles that no one watches.
void simulate_frame(const FrameInput& in);
