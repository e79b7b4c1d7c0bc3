// databuild --preview: PNG pictures of the built interface data, composed as the game shows them.
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common.h"

namespace data {

namespace {

// Loads a whole built file from the output folder and throws when it cannot be opened. Binary mode
// keeps the bytes unchanged on platforms that translate line ends.
std::vector<uint8_t> read_built(const Paths& paths, const std::string& relative) {
  std::ifstream in(paths.output + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + paths.output + "/" + relative);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---- a PNG with a colour table, its image data in stored (uncompressed) deflate blocks

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  // Inverting both here and on return lets a caller pass an earlier result as crc and carry on
  // over more bytes; 0 starts a new sum.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// A PNG chunk is length, four type letters, body and CRC. The CRC covers type and body but not the
// length, so those two are first joined in one buffer.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put_be32(out, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out, crc32(typed.data(), typed.size()));
}

void write_png(const std::string& path, const uint8_t* pixels, int w, int h, const uint8_t* pal768) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // PNG rows start with a filter byte, and 0 means unfiltered. A 320 x 200 picture so gives 200
    // * 321 = 64200 bytes.
    raw.push_back(0);
    raw.insert(raw.end(), pixels + size_t(y) * w, pixels + size_t(y + 1) * w);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block holds at most 65535 bytes, so longer data is split. The at == 0 test still
  // writes one block for empty data, since the stream needs a final block.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block; the type bits above it are 0 for stored. Then come the
    // length, low byte first, and its complement: 64200 is 0xFAC8, written C8 FA 37 05.
    z.push_back(at + n >= raw.size() ? 1 : 0);
    z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
  }
  // Adler-32 of the uncompressed bytes, which closes a zlib stream. Reducing at each step keeps
  // both sums within 32 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  put_be32(z, b << 16 | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, uint32_t(w));
  put_be32(ihdr, uint32_t(h));
  // Bit depth 8, colour type 3 (palette indices), the standard compression and filter methods, no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  // As the display shows it: 6-bit components scaled back to 8 bits.
  std::vector<uint8_t> plte;
  // 252 becomes 63 and then 252 + 3 = 255, so the brightest value reaches full white.
  for (int i = 0; i < 768; ++i) plte.push_back(uint8_t((pal768[i] >> 2) * 4 + (pal768[i] >> 2) / 16));
  chunk(out, "PLTE", plte);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// ---- a screen and the game's drawing rules, enough to compose the screens over the data

struct Font {
  uint8_t width[256] = {}, height[256] = {};
  uint32_t offset[256] = {};
  std::vector<uint8_t> data;
};

Font parse_fnt(const std::vector<uint8_t>& f) {
  // The glyph table ends at 38 + 256 * 4 = 1062, so this test must come before the loop that reads
  // it.
  if (f.size() < 1062 || std::memcmp(f.data(), "FNT", 3) != 0)
    throw std::runtime_error("system.fnt is not a font");
  Font font;
  font.data.assign(f.begin() + 1062, f.end());
  uint32_t sum = 0;
  for (int c = 0; c < 256; ++c) {
    // Offsets are running totals of the glyph areas: after glyphs of 3 x 5 and 4 x 5 the next one
    // starts at 15 + 20 = 35.
    font.width[c] = f[38 + c * 4], font.height[c] = f[39 + c * 4], font.offset[c] = sum;
    sum += uint32_t(font.width[c]) * font.height[c];
  }
  // text() indexes the glyph data without a check of its own and relies on this one.
  if (sum > font.data.size()) throw std::runtime_error("system.fnt is short");
  return font;
}

// One palette index per pixel, top row first. The drawing methods go through put(), which drops
// pixels off the screen. Set font before drawing or measuring text, as it is used without a null
// test.
struct Screen {
  std::array<uint8_t, 64000> px{};
  const Font* font = nullptr;
  int hi = 145;  // VALKOINEN

  void put(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < 320 && y < 200) px[size_t(y) * 320 + x] = uint8_t(c);
  }
  // Steps along the longer axis and draws both ends. From (0, 0) to (4, 2), n is 4 and y runs 0,
  // 0, 1, 1, 2. When the ends are equal n is 0, and the tests on it avoid dividing by zero.
  void line(int x1, int y1, int x2, int y2, int c) {
    int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int i = 0; i <= n; ++i) put(x1 + (n ? (x2 - x1) * i / n : 0), y1 + (n ? (y2 - y1) * i / n : 0), c);
  }
  // Leaves out column x2 and row y2, unlike line(), which draws its end points.
  void fill(int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) put(x, y, c);
  }
  // Counts a one-pixel gap after each glyph and takes the last one off, so an empty string gives
  // -1.
  int width(const char* s) const {
    int w = 0;
    for (; *s; ++s) w += font->width[uint8_t(*s)] + 1;
    return w - 1;
  }
  // Measures the second character, not the tallest: for "Poistu" this is the height of the "o".
  // Shorter strings give the height of glyph 0.
  int height_of(const char* s) const { return font->height[uint8_t(s[0] ? s[1] : 0)]; }
  void text(int x, int y, const char* s, int c) {
    for (; *s; ++s) {
      uint8_t ch = uint8_t(*s);
      // Glyph pixels are stored column by column. Only inked ones are drawn, so the background
      // shows through, and the limits keep text off column 319 and row 199.
      for (int cx = 0; cx < font->width[ch]; ++cx)
        for (int cy = 0; cy < font->height[ch]; ++cy)
          if (font->data[font->offset[ch] + cx * font->height[ch] + cy] && x + cx < 319 && y + cy < 199)
            put(x + cx, y + cy, c);
      x += font->width[ch] + 1;
    }
  }
  // The order matters: face, shadow on the right and bottom, then the light edge. The light lines
  // stop one pixel short, so the top right and bottom left corners stay in shadow.
  void raised(int x1, int y1, int x2, int y2, int face, int shadow) {
    fill(x1, y1, x2, y2, face);
    line(x2, y1, x2, y2, shadow), line(x2, y2, x1, y2, shadow);
    line(x1, y1, x2 - 1, y1, hi), line(x1, y1, x1, y2 - 1, hi);
  }
  void button(int x1, int y1, int x2, int y2, const char* s, int face = 62, int shadow = 15, int ink = 169) {
    raised(x1, y1, x2, y2, face, shadow);
    text((x1 + x2) / 2 - width(s) / 2, (y1 + y2) / 2 - height_of(s) / 2 + 1, s, ink);
  }
  void check(int x, int y, const char* s, bool set, bool enabled = true) {
    raised(x, y, x + 8, y + 8, 62, 15);
    int ty = (y + y + 8) / 2 - height_of(s) / 2 + 1;
    if (set) {
      // The light copy, one pixel to the right, must come before the dark cross, which then covers
      // it where they meet. The label of a disabled box is drawn the same way.
      if (!enabled) line(x + 3, y + 2, x + 7, y + 6, hi), line(x + 7, y + 2, x + 3, y + 6, hi);
      line(x + 2, y + 2, x + 6, y + 6, 169), line(x + 6, y + 2, x + 2, y + 6, 169);
    }
    if (!enabled) text(x + 11, ty, s, hi);
    text(x + 10, ty, s, 169);
  }
  // A groove of two lines, dark outside and light inside at the top and left, reversed at the
  // right and bottom. The top edge is broken for the caption, which starts at x1 + 4.
  void frame(int x1, int y1, int x2, int y2, const char* s) {
    int w = width(s), h = height_of(s);
    line(x1, y1, x1 + 3, y1, 15), line(x1 + 2, y1 + 1, x1 + 3, y1 + 1, hi);
    text(x1 + 4, y1 - h / 2 + 1, s, 169);
    line(x1 + 4 + w, y1, x2, y1, 15), line(x1 + 4 + w, y1 + 1, x2 - 2, y1 + 1, hi);
    line(x1, y1, x1, y2, 15), line(x1 + 1, y1 + 2, x1 + 1, y2 - 2, hi);
    line(x2, y1, x2, y2, hi), line(x2 - 1, y1 + 2, x2 - 1, y2 - 2, 15);
    line(x2, y2, x1, y2, hi), line(x2 - 2, y2 - 1, x1 + 2, y2 - 1, 15);
  }
  // dir: 0 up, 1 down, 2 left, 3 right
  void spin(int x, int y, int dir) {
    raised(x, y, x + 8, y + 8, 62, 15);
    int sx[] = {0, 0, -1, 1}, sy[] = {-1, 1, 0, 0};
    int ax = x + 4 - 2 * sx[dir], ay = y + 4 - 2 * sy[dir];
    int fx = -sx[dir], fy = -sy[dir];  // from the tip back along the shaft
    line(ax, ay, ax + fx * 2 + fy * 2, ay + fy * 2 + fx * 2, 169);
    line(ax, ay, ax + fx * 2 - fy * 2, ay + fy * 2 - fx * 2, 169);
    line(ax, ay, ax + fx * 4, ay + fy * 4, 169);
    line(ax + fx * 2 + fy, ay + fy * 2 + fx, ax + fx * 4 + fy, ay + fy * 4 + fx, 169);
    line(ax + fx * 2 - fy, ay + fy * 2 - fx, ax + fx * 4 - fy, ay + fy * 4 - fx, 169);
  }
  void field(int x1, int y1, int x2, int y2, int tx, int ty, const char* s) {
    fill(x1, y1, x2, y2, 27);
    text(tx, ty, s, 15);
  }
  // viewraw and drawsprite: a bottom-row-first picture on rows y + 1 ... y + h.
  void picture(int x, int y, int h, int w, const uint8_t* raw, int transparent = -1) {
    for (int a = 1; a <= h; ++a)
      for (int b = 0; b < w; ++b) {
        uint8_t c = raw[size_t(h - a) * w + b];
        if (c != transparent) put(x + b, y + a, c);
      }
  }
};

}  // namespace

// Later pictures build on copies of earlier screens, so what is drawn before a copy is made
// decides what they share. The folder dir must exist, as opening a file does not create it.
void write_previews(const Paths& paths, const std::string& dir) {
  std::vector<uint8_t> logomenu = read_built(paths, "gfx/logomenu.gfx");
  std::vector<uint8_t> panel = read_built(paths, "gfx/asetuks.gfx");
  std::vector<uint8_t> logo_pal = read_built(paths, "logo.pal"), menu_pal = read_built(paths, "menu.pal");
  // The offsets below rely on these sizes: 130520 is two 320 x 200 pictures plus one of 105 x 24,
  // and 24500 is 140 x 175.
  if (logomenu.size() != 130520 || panel.size() != 24500 || logo_pal.size() != 768 || menu_pal.size() != 768)
    throw std::runtime_error("the built interface files have the wrong sizes");
  Font font = parse_fnt(read_built(paths, "system.fnt"));
  auto save = [&](const char* name, const Screen& s, const std::vector<uint8_t>& pal) {
    write_png(dir + "/" + name, s.px.data(), 320, 200, pal.data());
  };
  Screen menu;
  menu.font = &font;
  // This second picture is taken as top row first and copied straight, while the others go through
  // picture(), which turns them over.
  std::memcpy(menu.px.data(), logomenu.data() + 64000, 64000);

  Screen title = menu;
  // With y = -1 the first row drawn lands on screen row 0 and the last on row 199, so none is cut
  // off.
  title.picture(0, -1, 200, 320, logomenu.data());  // viewraw(0, 0, ...) shows it from row 1
  save("title.png", title, logo_pal);
  save("menu.png", menu, menu_pal);

  Screen about = menu;
  about.fill(90, 36, 231, 137, 62);
  // Index 0 is skipped, so the box face shows through. The 105 columns from 108 end at 212, and
  // the text below starts at 213.
  about.picture(108, 45, 24, 105, logomenu.data() + 128000, 0);
  about.text(213, 67, "1.0", 145);
  const char* credits[] = {"Ohjelmointi ja grafiikka: KVOR-ryhm\x84", "Kiitos pelaajille!"};
  about.text(160 - about.width(credits[0]) / 2, 75, credits[0], 169);
  about.text(160 - about.width(credits[1]) / 2, 85, credits[1], 169);
  about.button(140, 125, 180, 135, "OK");
  save("about.png", about, menu_pal);

  Screen s = menu;
  s.picture(90, 12, 175, 140, panel.data());
  // Copied before the widgets are drawn, because the player and additional screens start from the
  // bare panel.
  Screen panel_only = s;
  s.button(183, 167, 223, 177, "Poistu");
  // The literal is split because a hex escape takes in all hex digits that follow, and the next
  // letter, "a", is one.
  s.button(169, 143, 223, 153,
           "Lis\x84"
           "asetukset");
  s.frame(97, 22, 223, 62, "Pelitapa");
  s.check(100, 30, "Loputon", false);
  s.check(100, 40, "M\x84\x84r\x84tty kierrosm\x84\x84r\x84", true);
  s.button(100, 155, 140, 165, "Pelaaja 1");
  s.button(142, 155, 182, 165, "Pelaaja 2");
  s.button(184, 155, 223, 165, "Pelaaja 3");
  s.check(100, 135, "N\x84yt\x84 p\x84ivitystaajuus", false);
  s.check(100, 145, "Wait retrace", true);
  s.frame(97, 67, 223, 100, "Pelikentt\x84");
  s.field(100, 75, 210, 85, 105, 77, "AAVIKKO.MAP");
  s.spin(212, 71, 0);
  s.spin(212, 81, 1);
  s.check(100, 88, "Arvotaan pelikentt\x84", false);
  s.check(100, 105, "Nopeat luodit", true);
  s.check(165, 105, "x2", true);
  s.check(185, 105, "x3", false);
  s.check(100, 120, "3 pelaajaa", true);
  s.check(100, 168, "Tallenna asetukset", false);
  s.spin(212, 50, 3);
  s.spin(202, 50, 2);
  s.text(105, 52, "Pelikierroksien m\x84\x84r\x84", 169);
  s.field(186, 50, 200, 59, 190, 52, "50");
  save("settings.png", s, menu_pal);
  save("panel.png", panel_only, menu_pal);

  Screen p = panel_only;
  p.text(100, 22, "Pelaaja 1", 169);
  p.button(183, 167, 223, 177, "Poistu");
  p.frame(97, 35, 223, 105, "N\x84pp\x84imet");
  p.button(145, 45, 175, 55, "Yl\x94s");
  p.button(145, 75, 175, 85, "BkSpace");
  p.button(110, 60, 140, 70, "CapsLock");
  p.button(180, 60, 210, 70, "ScrlLock");
  p.button(110, 90, 140, 100, "Valitse", 7, 8, 0);  // awaiting a key: the default look
  p.button(180, 90, 210, 100, "TYHJ\x8E");
  p.text(145, 38, "Eteen", 15), p.text(145, 68, "Taakse", 15), p.text(110, 53, "Vasen", 15);
  p.text(180, 53, "Oikea", 15), p.text(110, 83, "Tykki", 15), p.text(180, 83, "Ammu", 15);
  p.frame(97, 110, 223, 146, "Tankki");
  p.spin(122, 116, 0), p.spin(122, 126, 1);
  p.text(150, 117, "Energia", 169);
  p.field(182, 115, 200, 124, 186, 117, "250");
  p.spin(212, 115, 3), p.spin(202, 115, 2);
  p.text(150, 127, "Ase", 169);
  p.field(150, 135, 221, 144, 154, 137, "Sirpalekranaatti");
  p.spin(175, 125, 3), p.spin(165, 125, 2);
  save("player.png", p, menu_pal);

  Screen v = panel_only;
  v.button(183, 167, 223, 177, "Poistu");
  v.spin(213, 27, 3), v.spin(203, 27, 2);
  v.text(100, 29, "Max ammuksia lennossa", 169);
  v.field(186, 27, 202, 36, 190, 29, "50");
  v.spin(213, 42, 3), v.spin(203, 42, 2);
  v.text(100, 44, "Ammuksia lentomatka", 169);
  v.field(186, 42, 202, 51, 188, 44, "1000");
  v.check(100, 60, "Kimpoavat ammukset", true);
  v.check(100, 70, "Omat luodit tappavat", false);
  v.check(100, 80, "Miinat k\x84yt\x94ss\x84", true, false);
  v.check(100, 90, "Pensaat k\x84yt\x94ss\x84", true);
  v.button(100, 110, 150, 120, "Valitse", 7, 8, 0);
  save("additional.png", v, menu_pal);

  // Every glyph, to read the font at a glance: each row of the sheet holds 32 codes.
  Screen sheet;
  sheet.font = &font;
  sheet.px.fill(62);
  // Code 65 has column 65 % 32 = 1 and row 65 / 32 - 1 = 1, so it is drawn at (17, 20).
  for (int c = 32; c < 256; ++c) {
    char t[2] = {char(c), 0};
    sheet.text(8 + (c % 32) * 9, 8 + (c / 32 - 1) * 12, t, 169);
  }
  sheet.text(8, 100, "Osumaprosentti: 37.5%  Kierroksen 50/50 voittaja: Pelaaja 3", 169);
  sheet.text(8, 112,
             "Aika 1 min 0 sek  Laukaukset: 24  Sein\x84"
             "i\x84: 12  \xAB \x15 \x86\x8F",
             169);
  sheet.text(8, 124, "The quick brown fox jumps over the lazy dog. 0123456789", 169);
  sheet.text(8, 136, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! (+-*/=<>)", 169);
  // The same colours as field(), 15 on 27, to show the font on that background as well.
  sheet.fill(0, 150, 320, 200, 27);
  sheet.text(8, 160, "Normaali Sirpalekranaatti Laser Suolain 1000", 15);
  save("font.png", sheet, menu_pal);
}

}  // namespace data
