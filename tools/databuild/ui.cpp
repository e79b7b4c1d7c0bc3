// The interface data: logo.pal, menu.pal, the title, menu and about pictures, the settings panel.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common.h"
#include "ui_render.h"

namespace data {

namespace {

// menu.pal entries the game draws with, by role.
struct Role {
  int index;
  int r, g, b;
};
const Role kMenuRoles[] = {
    {0, 0, 0, 0},          // black
    {7, 168, 168, 168},    // toolkit default face ("Valitse" while a key is awaited)
    {8, 88, 88, 88},       // toolkit default shadow
    {15, 64, 70, 86},      // widget shadow, text on value fields, disabled arrows
    {27, 236, 228, 188},   // value fields
    {61, 100, 108, 124},   // face, shaded (panel's inner bevel)
    {62, 136, 144, 160},   // widget face, about box
    {63, 176, 184, 200},   // face, lit (panel's inner bevel)
    {145, 232, 236, 244},  // highlight, version text
    {169, 12, 16, 40},     // labels, credits
};

// The other entries of menu.pal, in order of index, as ramps through their stops.
struct Ramp {
  int count;
  std::vector<Rgb> stops;
};
const Ramp kMenuRamps[] = {
    {28, {rgb8(8, 8, 8), rgb8(252, 252, 252)}},                                            // greys
    {24, {rgb8(16, 20, 28), rgb8(64, 72, 88), rgb8(136, 144, 160), rgb8(224, 232, 244)}},  // steel
    {24, {rgb8(0, 0, 36), rgb8(16, 40, 140), rgb8(60, 112, 232), rgb8(188, 212, 252)}},    // blues
    {24, {rgb8(36, 0, 0), rgb8(148, 12, 8), rgb8(232, 44, 24), rgb8(252, 168, 148)}},      // reds
    {20, {rgb8(56, 20, 0), rgb8(200, 88, 8), rgb8(252, 160, 40), rgb8(252, 224, 168)}},    // oranges
    {24, {rgb8(44, 32, 0), rgb8(160, 112, 16), rgb8(240, 200, 40), rgb8(252, 248, 204)}},  // golds
    {32, {rgb8(8, 16, 4), rgb8(36, 56, 20), rgb8(92, 116, 44), rgb8(184, 204, 124)}},      // olive greens
    {24, {rgb8(24, 12, 4), rgb8(96, 60, 28), rgb8(168, 120, 72), rgb8(232, 204, 164)}},    // browns
    {16, {rgb8(0, 24, 32), rgb8(20, 120, 140), rgb8(128, 224, 232)}},                      // cyans
    {12, {rgb8(24, 8, 32), rgb8(96, 40, 120), rgb8(188, 140, 212)}},                       // purples
    {0, {rgb8(64, 56, 40), rgb8(220, 200, 150)}},  // sands: whatever is left
};

Palette menu_palette() {
  Palette pal;
  bool taken[256] = {};
  for (const Role& role : kMenuRoles) {
    pal.set(role.index, role.r, role.g, role.b);
    taken[role.index] = true;
  }
  std::vector<int> free;
  for (int i = 0; i < 256; ++i)
    if (!taken[i]) free.push_back(i);
  size_t next = 0;
  for (const Ramp& ramp : kMenuRamps) {
    int count = ramp.count ? ramp.count : int(free.size() - next);
    if (next + size_t(count) > free.size()) throw std::logic_error("menu.pal ramps overflow");
    for (int i = 0; i < count; ++i) {
      Rgb c = along(ramp.stops, i, count);
      pal.set(free[next++], to_dac(c.r), to_dac(c.g), to_dac(c.b));
    }
  }
  return pal;
}

Rgb role_colour(int index) {
  for (const Role& role : kMenuRoles)
    if (role.index == index) return rgb8(role.r, role.g, role.b);
  throw std::logic_error("no such role");
}

// ---- the logo: the game's name in heavy, leaning letters on a grid ten units high.

std::vector<std::vector<Contour>> logo_letters(float x0, float y0, float unit) {
  const float kLean = 0.22f;
  struct Letter {
    float width;
    std::vector<Contour> shape;
  };
  const Letter letters[] = {
      {10.4f,
       {{{0, 0}, {3, 0}, {3, 10}, {0, 10}},
        {{3, 3.6f}, {6.8f, 0}, {10.4f, 0}, {5.6f, 5}, {10.4f, 10}, {6.8f, 10}, {3, 6.4f}}}},
      {11, {{{0, 0}, {3.4f, 0}, {5.5f, 6.3f}, {7.6f, 0}, {11, 0}, {7.2f, 10}, {3.8f, 10}}}},
      {10.6f,
       {{{2.6f, 0}, {8, 0}, {10.6f, 2.6f}, {10.6f, 7.4f}, {8, 10}, {2.6f, 10}, {0, 7.4f}, {0, 2.6f}},
        {{4.2f, 3}, {6.4f, 3}, {7.4f, 4}, {7.4f, 6}, {6.4f, 7}, {4.2f, 7}, {3.2f, 6}, {3.2f, 4}}}},
      {10.8f,
       {{{0, 0},
         {8, 0},
         {10.4f, 2.2f},
         {10.4f, 4.4f},
         {8.6f, 5.9f},
         {10.8f, 10},
         {7.2f, 10},
         {5.3f, 6.4f},
         {3.2f, 6.4f},
         {3.2f, 10},
         {0, 10}},
        {{3.2f, 2.6f}, {6.6f, 2.6f}, {7.2f, 3.2f}, {7.2f, 3.6f}, {6.6f, 4.2f}, {3.2f, 4.2f}}}},
  };
  std::vector<std::vector<Contour>> out;
  float left = 0;
  for (const Letter& letter : letters) {
    std::vector<Contour> shape;
    for (const Contour& c : letter.shape) {
      Contour placed;
      for (Point p : c) placed.push_back({x0 + (left + p.x + (10 - p.y) * kLean) * unit, y0 + p.y * unit});
      shape.push_back(placed);
    }
    out.push_back(shape);
    left += letter.width + 1.2f;
  }
  return out;
}

constexpr float kLogoUnits = 48.6f;  // the name's width in grid units, lean included

Mask logo_mask(int w, int h, float x0, float y0, float unit) {
  Mask m(w, h);
  for (const auto& letter : logo_letters(x0, y0, unit)) fill_shape(m, letter);
  return m;
}

// Lit from the upper left: positive on edges facing the light.
float emboss(const Mask& soft, int x, int y) { return soft.at(x - 1, y - 1) - soft.at(x + 1, y + 1); }

// ---- shapes of the title's landscape

// A tank's side view standing on (x, ground), its cannon towards `facing` (+1 right, -1 left).
std::vector<Contour> tank_side(float x, float ground, float s, int facing) {
  auto at = [&](float dx, float dy) { return Point{x + dx * s * float(facing), ground - dy * s}; };
  std::vector<Contour> parts;
  parts.push_back({at(-13, 0), at(13, 0), at(16, 3), at(14, 6), at(-14, 6), at(-16, 3)});  // tracks
  parts.push_back({at(-12, 6), at(13, 6), at(11, 9), at(-12, 9)});                         // hull
  parts.push_back({at(-7, 9), at(5, 9), at(3, 13), at(-5, 13)});                           // turret
  parts.push_back({at(4, 10.2f), at(21, 12.6f), at(21, 13.8f), at(4, 12.2f)});             // cannon
  for (Contour& c : parts)
    if (facing < 0) std::reverse(c.begin(), c.end());
  return parts;
}

// ---- the title picture, 320 x 200, in its own palette

Canvas title_canvas(const BitmapFont& font) {
  Canvas c(320, 200);
  const int horizon = 146;
  // Dusk sky over the battlefield, stars high up.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float t = float(y) / horizon;
      Rgb sky = t < 0.55f ? mix(rgb8(4, 6, 28), rgb8(44, 20, 76), t / 0.55f)
                          : mix(rgb8(44, 20, 76), rgb8(236, 104, 36), std::min((t - 0.55f) / 0.45f, 1.f));
      float haze = fbm(float(x), float(y) * 3.f, 64, 4, 7);
      sky = mix(sky, scale(sky, 1.35f), std::max(0.f, haze - 0.5f) * t);
      c.at(x, y) = sky;
    }
  for (int i = 0; i < 90; ++i) {
    int x = int(noise(float(i) * 13.1f, 3, 1, 11) * 319.f), y = int(noise(float(i) * 7.7f, 9, 1, 12) * 80.f);
    float bright = 0.4f + 0.6f * noise(float(i), 1, 1, 13);
    c.blend(x, y, rgb8(230, 230, 255), bright);
  }
  // The setting sun on the horizon, banded as heat haze.
  for (int y = horizon - 52; y < horizon; ++y)
    for (int x = 100; x < 220; ++x) {
      float dx = float(x) - 160, dy = float(y) - horizon + 4, r = std::sqrt(dx * dx + dy * dy);
      float cover = std::clamp(48.f - r, 0.f, 1.f);
      int band = horizon - 4 - y;
      if (band < 26 && (band % 6) < (band < 12 ? 3 : 2)) cover = 0;
      Rgb sun = mix(rgb8(255, 236, 120), rgb8(255, 96, 40), std::clamp((float(y) - 94) / 50.f, 0.f, 1.f));
      c.blend(x, y, sun, cover);
    }
  // Hills, then the ground with two tanks facing each other on the ridge.
  Mask land(320, 200);
  for (int x = 0; x < 320; ++x) {
    float top = horizon - 6 - 16 * fbm(float(x), 0, 90, 3, 21);
    for (int y = 0; y < 200; ++y) land.ref(x, y) = std::clamp(float(y) - top, 0.f, 1.f);
  }
  Mask tanks(320, 200);
  fill_shape(tanks, tank_side(42, 142, 1.2f, 1));
  fill_shape(tanks, tank_side(276, 140, 1.2f, -1));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float depth = std::clamp((float(y) - horizon + 16) / 70.f, 0.f, 1.f);
      Rgb ground = mix(rgb8(36, 16, 40), rgb8(8, 4, 12), depth);
      ground = mix(ground, rgb8(60, 28, 44), fbm(float(x), float(y) * 2.f, 40, 3, 31) * 0.5f * (1 - depth));
      c.blend(x, y, ground, land.at(x, y));
      c.blend(x, y, rgb8(10, 4, 14), tanks.at(x, y));
    }

  // The name: chrome above its middle, molten gold below, a dark rim and a warm glow.
  const float unit = 6.f, lx = (320 - kLogoUnits * unit) / 2, ly = 22;
  Mask logo = logo_mask(320, 200, lx, ly, unit);
  Mask soft = blur(logo, 2);
  Mask rim = grow(logo, 2);
  Mask glow = blur(grow(logo, 3), 5);
  Mask shadow = blur(shifted(rim, 5, 6), 2);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      c.blend(x, y, rgb8(255, 120, 40), glow.at(x, y) * 0.45f);
      c.blend(x, y, rgb8(4, 0, 10), shadow.at(x, y) * 0.7f);
      c.blend(x, y, rgb8(16, 8, 24), rim.at(x, y));
      float a = logo.at(x, y);
      if (a <= 0) continue;
      float v = (float(y) - ly) / (10 * unit);
      Rgb metal = v < 0.3f    ? mix(rgb8(255, 255, 255), rgb8(168, 196, 240), v / 0.3f)
                  : v < 0.52f ? mix(rgb8(168, 196, 240), rgb8(48, 64, 148), (v - 0.3f) / 0.22f)
                  : v < 0.75f
                      ? mix(rgb8(72, 28, 4), rgb8(224, 136, 24), (v - 0.52f) / 0.23f)
                      : mix(rgb8(224, 136, 24), rgb8(255, 240, 168), std::min((v - 0.75f) / 0.25f, 1.f));
      float e = emboss(soft, x, y);
      metal = e > 0 ? mix(metal, rgb8(255, 255, 255), std::min(e * 1.6f, 1.f))
                    : mix(metal, rgb8(20, 10, 30), std::min(-e * 1.4f, 1.f));
      c.blend(x, y, metal, a);
    }

  // The line under the name and the hint to press Space.
  auto write = [&](const std::string& text, int y, int sc, Rgb ink, Rgb edge) {
    Mask m(320, 200);
    draw_text(m, font, (320 - text_width(font, text, sc)) / 2, y, text, sc);
    Mask outline = sc == 1 ? shifted(m, 1, 1) : grow(m, 1);  // small text only casts a shadow
    for (int yy = 0; yy < 200; ++yy)
      for (int xx = 0; xx < 320; ++xx) {
        c.blend(xx, yy, edge, outline.at(xx, yy));
        float t = float(yy - y) / float(8 * sc);
        c.blend(xx, yy, mix(ink, scale(ink, 0.7f), t), m.at(xx, yy));
      }
  };
  write("Tankkitaistelu kahdelle tai kolmelle pelaajalle", 153, 1, rgb8(252, 220, 160), rgb8(20, 8, 24));
  write("Paina v\x84lily\x94nti\x84", 168, 2, rgb8(255, 232, 120), rgb8(24, 10, 20));
  return c;
}

// ---- the main menu picture, 320 x 200, in menu.pal

struct Plate {
  int x1, y1, x2, y2;
  const char* label;
};
// The four areas the menu reacts to.
const Plate kMenuPlates[] = {
    {117, 45, 192, 63, "Uusi peli"},
    {110, 74, 198, 91, "Asetukset"},
    {127, 107, 187, 128, "Poistu"},
    {88, 139, 230, 158, "Tietoja"},
};

void draw_plate(Canvas& c, const BitmapFont& font, const Plate& p) {
  for (int y = p.y1 - 1; y <= p.y2 + 5; ++y)  // a soft shadow below and to the right
    for (int x = p.x1 - 1; x <= p.x2 + 5; ++x) {
      float dx = std::min(float(x - p.x1 + 1), float(p.x2 + 5 - x)),
            dy = std::min(float(y - p.y1 + 1), float(p.y2 + 5 - y));
      c.blend(x, y, rgb8(0, 0, 0), std::clamp(std::min(dx, dy) / 3.f, 0.f, 1.f) * 0.6f);
    }
  for (int y = p.y1 - 1; y <= p.y2 + 1; ++y)
    for (int x = p.x1 - 1; x <= p.x2 + 1; ++x) {
      Rgb face;
      bool outline = x < p.x1 || y < p.y1 || x > p.x2 || y > p.y2;
      int in = std::min({x - p.x1, y - p.y1, p.x2 - x, p.y2 - y});
      // Top and left edges catch the light; the top right and bottom left corners don't.
      bool lit = std::min(x - p.x1, y - p.y1) < std::min(p.x2 - x, p.y2 - y);
      if (outline) {
        face = rgb8(4, 6, 10);
      } else if (in == 0) {
        face = lit ? rgb8(236, 240, 248) : rgb8(28, 32, 44);
      } else if (in == 1) {
        face = lit ? rgb8(196, 204, 220) : rgb8(72, 80, 96);
      } else {
        float t = float(y - p.y1) / float(p.y2 - p.y1);
        face = mix(rgb8(184, 192, 208), rgb8(112, 120, 140), t);
        face = mix(face, scale(face, 1.08f), fbm(float(x) * 0.3f, float(y) * 4.f, 12, 2, 41) - 0.5f);
      }
      c.at(x, y) = face;
    }
  std::string text = p.label;
  Mask m(c.width, c.height);
  int w = text_width(font, text, 2);
  int tx = (p.x1 + p.x2 + 1) / 2 - w / 2, ty = (p.y1 + p.y2 + 1) / 2 - 7;
  draw_text(m, font, tx, ty, text, 2);
  Mask lit = shifted(m, 1, 1);
  for (int y = p.y1 + 2; y < p.y2 - 1; ++y)
    for (int x = p.x1 + 2; x < p.x2 - 1; ++x) {
      c.blend(x, y, rgb8(236, 240, 248), lit.at(x, y) * 0.8f);
      c.blend(x, y, rgb8(16, 20, 44), m.at(x, y));
    }
}

void hint(Canvas& c, const BitmapFont& font, int x, int y, const std::string& text) {
  Mask m(c.width, c.height);
  draw_text(m, font, x, y, text, 1);
  Mask shade = shifted(m, 1, 1);
  for (int yy = 0; yy < c.height; ++yy)
    for (int xx = 0; xx < c.width; ++xx) {
      c.blend(xx, yy, rgb8(0, 0, 0), shade.at(xx, yy));
      c.blend(xx, yy, rgb8(232, 200, 96), m.at(xx, yy));
    }
}

Canvas menu_canvas(const BitmapFont& font) {
  Canvas c(320, 200);
  // Camouflage netting over dark steel, darker towards the corners.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      float n1 = fbm(float(x), float(y), 48, 4, 51), n2 = fbm(float(x) + 500, float(y), 40, 4, 52);
      Rgb col = rgb8(52, 64, 36);
      if (n1 > 0.56f) col = rgb8(32, 40, 22);
      if (n2 > 0.6f) col = rgb8(72, 60, 36);
      if (n1 < 0.36f) col = rgb8(20, 24, 16);
      float grain = fbm(float(x), float(y), 3, 2, 53);
      col = scale(col, 0.9f + 0.2f * grain);
      float dx = (float(x) - 160) / 160, dy = (float(y) - 100) / 100;
      col = scale(col, 1.1f - 0.45f * (dx * dx + dy * dy));
      c.at(x, y) = col;
    }
  // The name at the top, in gold.
  const float unit = 3.f, lx = (320 - kLogoUnits * unit) / 2, ly = 6;
  Mask logo = logo_mask(320, 200, lx, ly, unit);
  Mask soft = blur(logo, 1);
  Mask rim = grow(logo, 1);
  Mask shadow = blur(shifted(rim, 3, 3), 1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 320; ++x) {
      c.blend(x, y, rgb8(0, 0, 0), shadow.at(x, y) * 0.7f);
      c.blend(x, y, rgb8(24, 12, 4), rim.at(x, y));
      float v = (float(y) - ly) / (10 * unit);
      Rgb metal = mix(rgb8(255, 244, 176), rgb8(176, 96, 12), v);
      float e = emboss(soft, x, y);
      metal = e > 0 ? mix(metal, rgb8(255, 255, 240), std::min(e * 1.5f, 1.f))
                    : mix(metal, rgb8(60, 28, 4), std::min(-e * 1.5f, 1.f));
      c.blend(x, y, metal, logo.at(x, y));
    }
  for (const Plate& p : kMenuPlates) draw_plate(c, font, p);
  hint(c, font, 198, 50, "F1");
  hint(c, font, 204, 79, "F2");
  hint(c, font, 193, 114, "Esc");
  hint(c, font, 4, 190, "Versio 1.0");
  return c;
}

// ---- the about screen's strip, 105 x 24, drawn over the about box (colour 62)

Picture about_strip(const Palette& pal) {
  const Rgb face = role_colour(62);
  Canvas c(105, 24);
  for (Rgb& p : c.px) p = face;
  const float unit = 2.f;
  Mask logo = logo_mask(105, 24, (105 - kLogoUnits * unit) / 2 - 1, 1, unit);
  Mask soft = blur(logo, 1);
  Mask rim = grow(logo, 1);
  Mask shadow = shifted(rim, 2, 2);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 105; ++x) {
      c.blend(x, y, rgb8(40, 44, 60), shadow.at(x, y) * 0.8f);
      c.blend(x, y, rgb8(20, 12, 8), rim.at(x, y));
      float v = (float(y) - 1) / (10 * unit);
      Rgb metal = mix(rgb8(255, 240, 160), rgb8(184, 96, 12), v);
      float e = emboss(soft, x, y);
      metal = e > 0 ? mix(metal, rgb8(255, 255, 236), std::min(e * 1.2f, 1.f))
                    : mix(metal, rgb8(72, 32, 4), std::min(-e * 1.2f, 1.f));
      c.blend(x, y, metal, logo.at(x, y));
    }
  std::vector<int> opaque;
  for (int i = 1; i < 256; ++i) opaque.push_back(i);
  Picture strip = quantise(c, pal, 0, opaque);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 105; ++x)
      if (shadow.at(x, y) <= 0 && rim.at(x, y) <= 0) strip.at(x, y) = 0;  // the box shows through
  return strip;
}

// ---- the settings panel, 140 x 175: a raised plate, quiet inside for the widgets

Picture settings_panel() {
  Picture p(140, 175, 62);
  for (int i = 0; i < 140; ++i) p.at(i, 0) = 145, p.at(i, 174) = 15;
  for (int i = 0; i < 175; ++i) p.at(0, i) = 145, p.at(139, i) = 15;
  p.at(139, 0) = 15, p.at(0, 174) = 15;
  for (int i = 1; i < 139; ++i) p.at(i, 1) = 63, p.at(i, 173) = 61;
  for (int i = 1; i < 174; ++i) p.at(1, i) = 63, p.at(138, i) = 61;
  p.at(138, 1) = 61, p.at(1, 173) = 61;
  // Four screws in the corners.
  const int screws[4][2] = {{4, 4}, {133, 4}, {4, 168}, {133, 168}};
  for (const auto& s : screws) {
    int x = s[0], y = s[1];
    p.at(x + 1, y) = 61, p.at(x, y + 1) = 61, p.at(x + 1, y + 1) = 15;
    p.at(x + 2, y + 1) = 61, p.at(x + 1, y + 2) = 61, p.at(x + 2, y + 2) = 145;
    p.at(x, y) = 62;
  }
  return p;
}

}  // namespace

void build_ui(const Paths& paths) {
  BitmapFont font = read_font(paths, kPictureFont);

  Canvas title = title_canvas(font);
  Palette logo_pal = median_cut(title);
  write_output(paths, "logo.pal", logo_pal.bytes());

  Palette menu_pal = menu_palette();
  write_output(paths, "menu.pal", menu_pal.bytes());

  std::vector<uint8_t> logomenu = quantise(title, logo_pal, 6).bottom_first();
  append(logomenu, quantise(menu_canvas(font), menu_pal, 8).top_first());
  append(logomenu, about_strip(menu_pal).bottom_first());
  write_output(paths, "gfx/logomenu.gfx", logomenu);

  write_output(paths, "gfx/asetuks.gfx", settings_panel().bottom_first());
}

}  // namespace data
