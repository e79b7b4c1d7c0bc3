// Proportional bitmap fonts: the FNT file format, loading, drawing and measuring text.
#pragma once

#include <cstdint>

struct Character {
  uint8_t leveys;    // width in columns
  uint8_t korkeus;   // height in rows
  uint16_t pointer;  // offset of the bitmap in the glyph data, column by column
};

// A record starts all zero (a static, or FONT f{}); loadfont and freefont own its data.
struct FONT {
  char tunniste[4];      // "FNT" and one byte not examined
  char nimi[25];         // the font's name; not used
  int32_t datasize;      // bytes of glyph data, as the file gives it
  uint8_t* datapointer;  // the glyph data, owned by the record (nullptr when none)
  uint8_t vali;          // spacing added after every glyph
  Character kirjain[256];
  uint32_t loaded;  // glyph bytes really held at datapointer; no read goes past them
};

// 1 loaded, 0 the file can't be opened (record untouched), -1 not a font, -2 no memory
// or glyph data that does not fit the file. Closes what it opened on every path.
int loadfont(FONT* kirjasin, const char* polku);
void freefont(FONT* kirjasin);

// One glyph with its top left corner at (x, y); ink pixels at column MaxX or row MaxY
// and beyond are not drawn.
void viewchar(const FONT* kirjasin, unsigned char kirjain, int x, int y, unsigned char color, unsigned where);
// A zero-terminated string of code page 437 bytes from (x, y); hides the pointer meanwhile.
void putstr(const FONT* kirjasin, int x, int y, const char* txt, unsigned char color, unsigned where);
// The distance putstr advances over txt, minus 1.
int strwidth(const FONT* kirjasin, const char* txt);
