// The network screen of the main menu: host on a port or join a host, then the lobby.
#pragma once

// Button area of the main menu, beside the picture's own areas (screen pixels, inclusive).
constexpr int kNetButtonX1 = 236, kNetButtonY1 = 178, kNetButtonX2 = 314, kNetButtonY2 = 192;
constexpr int kNetKey = 0x3D;  // F3

// Draws the menu's "Verkkopeli" button on the screen; drawmain calls it.
void draw_net_button();

// The screen itself, from the main menu with the pointer hidden; returns to the menu.
void net_screen();
