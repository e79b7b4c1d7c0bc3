// What the data builders share: pictures, palettes, reading sources and writing outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace data {

// A picture of palette indices, top row first, as it is drawn on the screen.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Picture() = default;
  Picture(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void set(int x, int y, uint8_t c) {
    if (inside(x, y)) at(x, y) = c;
  }
  // The bytes as stored: top row first, or bottom row first for sprites and viewraw pictures.
  std::vector<uint8_t> top_first() const { return pixels; }
  std::vector<uint8_t> bottom_first() const;
};

// 256 entries of 8-bit red, green, blue, as the palette files hold them.
struct Palette {
  uint8_t rgb[768] = {};
  void set(int index, int r, int g, int b);
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(rgb, rgb + 768); }
};

// Where the sources are read from and the game directory written to.
struct Paths {
  std::string source;  // data/
  std::string output;  // the game directory
};

// Reads a source file whole; throws std::runtime_error naming the file when it can't.
std::string read_source(const Paths& paths, const std::string& relative);
// Writes bytes to the game directory (creating gfx/ as needed); throws on failure.
void write_output(const Paths& paths, const std::string& relative, const std::vector<uint8_t>& bytes);
void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);

// A bitmap font as the builders read it from its text art in data/font/.
struct Glyph {
  int width = 0;             // 0 for codes the font has no glyph for
  std::vector<uint8_t> ink;  // height rows of width bytes, top row first; 1 is ink
};
struct BitmapFont {
  std::string name;
  int height = 0;
  Glyph glyph[256];
  // Columns from the first through the last ink column the text can reach, with
  // `spacing` empty columns after every glyph: strwidth of the game with vali = spacing.
  int width(const std::string& text, int spacing = 1) const;
};
// The game's font, written as system.fnt.
constexpr const char* kSystemFont = "font/system.txt";
// The lettering of the title, menu and about pictures: the font's older 8-row design,
// kept for them so that the pictures stay as they were when the font was made shorter.
constexpr const char* kPictureFont = "font/pictures.txt";
// Parses a font source; throws std::runtime_error with the file and line on a fault.
BitmapFont read_font(const Paths& paths, const std::string& source);

// The builders, each writing its own files.
void build_font(const Paths& paths);    // system.fnt
void build_ui(const Paths& paths);      // logo.pal, menu.pal, gfx/logomenu.gfx, gfx/asetuks.gfx
// kvor.pal, gfx/tausta.gfx, gfx/objektit.gfx, gfx/tankki.gfx, gfx/tykki.gfx, and gfx/asettank.gfx
// in the colours of the menu.pal that build_ui has written before it.
void build_battle(const Paths& paths);
// kvor.svg, the desktop icon, from the pictures build_battle has written.
void build_icon(const Paths& paths);

}  // namespace data
