// The screens around the battle: round results, map information and about.
#pragma once

// After a round: credits the winner, shows the results and sets up the next round.
void drawstat();
// Map information (F3 in a battle).
void info();
// The about screen, from the main menu.
void about();
