// Program entry, start-up, the title, the main menu and shutdown.
#pragma once

// The whole program: start-up, title, menu loop, shutdown; the exit status.
int kvor_main(int argc, char** argv);
// Start-up of the game proper: graphics, services, surfaces, font, seed, maps, tank numbers.
// Both names are the game's: this one, without arguments, is the game's start-up; the
// toolkit's setsystem(path, surface) loads the font and is called from here.
void setsystem();
// MAPS: the map files found, counted in 8 bits as start-up counts them.
void countmaps();
// The title picture until Space.
void logo();
// The main menu picture, faded in.
void drawmain();
