// Palettes, fades and raw images.
#pragma once

// Reads 768 bytes of 8-bit red, green, blue into kohde; a missing file leaves it unchanged.
void loadpalette(const char* polku, unsigned char* kohde);
// Sets all 256 hardware entries from p (each component divided by 4) at once.
void setpalette(const unsigned char* p);
// Fades every entry to black in 64 retraces, waiting d ms before each.
void fadeout(int d);
// Moves every entry from its current value to p in 64 retraces, waiting d ms before each.
void fadein(const unsigned char* p, int d);
// Reads up to koko bytes (a 16-bit count) from byte `offset` of a file into kohde;
// a missing file leaves kohde unchanged, a short one fills it as far as it goes.
void loadraw(const char* polku, unsigned char* kohde, long offset, long koko);
// A bottom-row-first picture on rows y + 1 ... y + height, every pixel opaque, unclipped.
void viewraw(int x, int y, int height, int width, const unsigned char* raw, unsigned where);
