// The screens around the battle: round results, map information and about.
#pragma once

class Button;

// After a round: credits the winner, shows the results and sets up the next round.
void drawstat();
// Its parts, for loops that must keep other work going while the results show: credits
// the winner and shows the panel with its OK button; the next round set up and shown.
void show_results(Button& ok);
void next_round();
// Map information (F3 in a battle).
void info();
void show_info(Button& ok);  // its panel, without the wait
// The about screen, from the main menu.
void about();
