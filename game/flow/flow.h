// Program entry, start-up, the title, the main menu and shutdown.
#pragma once

// The whole program: start-up, title, menu loop, shutdown; the exit status.
int kvor_main(int argc, char** argv);
// Start-up of the game proper: graphics, services, surfaces, font, seed, maps, tank numbers.
// (The toolkit has its own setsystem, taking a font path and a surface handle.)
void setsystem();
// MAPS: the map files found, counted in 8 bits as start-up counts them.
void countmaps();
// The title picture until Space.
void logo();
// The main menu picture, faded in.
void drawmain();
