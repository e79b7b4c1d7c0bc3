// The system font: parses the text art of data/font/system.txt and writes system.fnt.
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "common.h"

namespace data {

namespace {

// Parses fonts from text art and packs the system font into its binary file. read_font takes
// settings and glyph headers line by line, and after each header reads as many rows as the height
// says; fault ends parsing with the source and line. build_font then turns the row-ordered ink
// into columns and writes a header, a 4-byte record per code and the column data.
[[noreturn]] void fault(const std::string& source, int line, const std::string& what) {
  throw std::runtime_error(source + ":" + std::to_string(line) + ": " + what);
}

// "glyph A", "glyph space" or "glyph 0x84 ..." (anything after the hex code is a note).
int glyph_code(const std::string& source, const std::string& rest, int line) {
  if (rest == "space") return ' ';
  if (rest.size() >= 3 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    size_t used = 0;
    int code = std::stoi(rest.substr(2), &used, 16);
    if (used == 0 || code < 0 || code > 255) fault(source, line, "bad glyph code '" + rest + "'");
    return code;
  }
  // Codes 33 to 126 stand for themselves. A lone '0' lands here too, as the hex branch needs at
  // least three characters.
  if (rest.size() == 1 && uint8_t(rest[0]) > 32 && uint8_t(rest[0]) < 127) return uint8_t(rest[0]);
  fault(source, line, "a glyph is named by one printable character, 'space' or a hex code: '" + rest + "'");
}

// Low byte first on any machine: 0x1234 goes out as 34 12.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, int32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

}  // namespace

// Two glyphs 5 wide with spacing 1 give 6 + 6 - 1 = 11; empty text gives -1.
int BitmapFont::width(const std::string& text, int spacing) const {
  int sum = 0;
  for (unsigned char c : text) sum += glyph[c].width + spacing;
  return sum - 1;
}

BitmapFont read_font(const Paths& paths, const std::string& source) {
  std::istringstream in(read_source(paths, source));
  BitmapFont font;
  bool seen[256] = {};
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Comments and blank lines are skipped only between glyphs: the row loop below reads its own
    // lines, so a row starting with '#' is ink.
    if (text.empty() || text[0] == '#') continue;
    if (text.rfind("name ", 0) == 0) {
      font.name = text.substr(5);
      if (font.name.size() > 24) fault(source, line, "the name holds at most 24 bytes");
      continue;
    }
    if (text.rfind("height ", 0) == 0) {
      font.height = std::stoi(text.substr(7));
      if (font.height < 1 || font.height > 255) fault(source, line, "bad height");
      continue;
    }
    if (text.rfind("glyph ", 0) != 0) fault(source, line, "expected 'glyph', 'name' or 'height'");
    if (font.height == 0) fault(source, line, "'height' must come before the first glyph");
    std::string rest = text.substr(6);
    // Cuts off the note, so "0x84 note" becomes "0x84"; without a space, find returns npos and the
    // whole text stays.
    if (rest.size() > 1 && rest.rfind("0x", 0) == 0) rest = rest.substr(0, rest.find(' '));
    int code = glyph_code(source, rest, line);
    if (seen[code]) fault(source, line, "glyph " + rest + " is given twice");
    seen[code] = true;
    Glyph& glyph = font.glyph[code];
    for (int row = 0; row < font.height; ++row) {
      if (!std::getline(in, text)) fault(source, line, "glyph " + rest + " ends early");
      ++line;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      // The first row fixes the width that the other rows must match.
      if (row == 0) glyph.width = int(text.size());
      if (int(text.size()) != glyph.width || glyph.width == 0)
        fault(source, line, "every row of a glyph has the same, non-zero width");
      for (char c : text) {
        if (c != '#' && c != '.') fault(source, line, "rows hold only '#' and '.'");
        glyph.ink.push_back(c == '#');
      }
    }
  }
  if (font.height == 0) fault(source, line, "no glyphs");
  return font;
}

void build_font(const Paths& paths) {
  BitmapFont font = read_font(paths, kSystemFont);

  std::vector<uint8_t> glyphs;  // column by column, each column top to bottom
  // Ink is stored by rows, so in a glyph 5 wide column 2 is ink[2], ink[7], ink[12] and so on.
  for (const Glyph& glyph : font.glyph)
    for (int x = 0; x < glyph.width; ++x)
      for (int y = 0; y < font.height; ++y) glyphs.push_back(glyph.ink[size_t(y) * glyph.width + x]);
  // The records below hold offsets in 16 bits, which larger data would overflow.
  if (glyphs.size() > 65535) throw std::runtime_error("the font's glyph data passes 65535 bytes");

  std::vector<uint8_t> out = {'F', 'N', 'T', 0};
  char name[25] = {};
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): at most 24 bytes into 25 zeroed ones
  std::memcpy(name, font.name.data(), font.name.size());
  // All 25 bytes go out, zeros included, so the fields after the name keep fixed positions.
  for (char ch : name) out.push_back(uint8_t(ch));
  put32(out, int32_t(glyphs.size()));
  put32(out, 0);     // datapointer, replaced when loaded
  out.push_back(1);  // vali; the game sets 1 itself as well
  int pointer = 0;
  for (const Glyph& glyph : font.glyph) {
    // Empty codes keep the font's height: a one-character label is placed with the
    // height of glyph 0, and so lines up with every other label.
    out.push_back(uint8_t(glyph.width));
    out.push_back(uint8_t(font.height));
    put16(out, pointer);
    // Must advance in the same code order as the data was gathered: a 5 by 8 glyph moves the next
    // offset by 40, an empty code by 0.
    pointer += glyph.width * font.height;
  }
  append(out, glyphs);
  write_output(paths, "system.fnt", out);
}

}  // namespace data
