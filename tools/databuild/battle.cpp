// The battlefield data: kvor.pal, the three grounds with their status strip, the bush, the
// hulls and cannons of the three tank types, and the setup screen's tank pictures.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common.h"
#include "ui_render.h"

namespace data {

namespace {

constexpr float kPi = 3.14159265f;

// ---- kvor.pal

// Entries with one fixed job in the game's drawing.
struct Role {
  int index;
  int r, g, b;
};
const Role kRoles[] = {
    {0, 0, 0, 0},          // status-line text, frame rate, the first laser shot
    {1, 16, 20, 44},       // results text and OK label on the dialog face
    {34, 52, 50, 60},      // wall shadow edge
    {56, 124, 122, 124},   // wall inside
    {70, 204, 202, 196},   // wall lit edge
    {76, 80, 52, 28},      // mine scatter, dark earth
    {77, 136, 96, 52},     // mine scatter, light earth
    {252, 236, 240, 248},  // dialog highlight and text
    {253, 96, 110, 134},   // dialog face
    {254, 36, 42, 56},     // dialog shadow
    {255, 255, 36, 20},    // projectiles: a hot red that no ground has
};

// Runs of entries as ramps through their stops.
struct Ramp {
  int first, count;
  std::vector<Rgb> stops;
};
const Ramp kRamps[] = {
    // neutral greys: tracks, outlines
    {2, 14, {rgb8(18, 18, 20), rgb8(92, 92, 96), rgb8(232, 232, 228)}},
    // the hulls of types 0, 1 and 2, each in the hue of its explosion
    {16, 18, {rgb8(40, 8, 6), rgb8(128, 32, 20), rgb8(204, 76, 44), rgb8(252, 180, 136)}},
    {35, 21, {rgb8(56, 40, 6), rgb8(160, 124, 20), rgb8(240, 204, 48), rgb8(255, 248, 176)}},
    {57, 13, {rgb8(6, 24, 44), rgb8(24, 84, 136), rgb8(72, 164, 212), rgb8(188, 236, 252)}},
    // gun steel
    {71, 5, {rgb8(28, 32, 40), rgb8(124, 132, 144)}},
    // pebbles on the sand
    {78, 2, {rgb8(132, 124, 112), rgb8(184, 176, 160)}},
    // the grounds: meadow, sand, snow
    {80, 32, {rgb8(34, 60, 22), rgb8(70, 112, 40), rgb8(116, 152, 60), rgb8(168, 188, 96)}},
    {112, 32, {rgb8(124, 98, 62), rgb8(168, 136, 88), rgb8(200, 170, 118), rgb8(226, 204, 160)}},
    {144, 32, {rgb8(112, 130, 166), rgb8(166, 184, 212), rgb8(208, 220, 236), rgb8(244, 248, 252)}},
    // the status strip's steel
    {176, 16, {rgb8(30, 34, 42), rgb8(112, 120, 132), rgb8(188, 192, 198), rgb8(240, 240, 236)}},
    // bush leaves
    {192, 16, {rgb8(4, 20, 8), rgb8(16, 60, 20), rgb8(48, 112, 36), rgb8(150, 200, 90)}},
    // fire of type 0, the mines' body at its dark end
    {208,
     6,
     {rgb8(255, 240, 140), rgb8(255, 196, 64), rgb8(248, 136, 28), rgb8(224, 76, 12), rgb8(168, 28, 6),
      rgb8(100, 10, 4)}},
    // dark steel, spare
    {214, 10, {rgb8(14, 14, 18), rgb8(96, 96, 104)}},
    // fire of type 2: cyan to deep blue, no white that snow would swallow
    {224, 6, {rgb8(96, 232, 255), rgb8(40, 180, 255), rgb8(20, 110, 228), rgb8(12, 56, 168)}},
    // snow sparkle at the light end
    {230, 10, {rgb8(168, 188, 212), rgb8(255, 255, 255)}},
    // fire of type 1, the laser and the mines' flicker: pale yellow-hot to orange
    {240, 6, {rgb8(255, 244, 150), rgb8(255, 224, 56), rgb8(240, 160, 8)}},
    // steel, spare
    {246, 6, {rgb8(60, 64, 72), rgb8(150, 156, 166)}},
};

Palette battle_palette() {
  Palette pal;
  bool set[256] = {};
  for (const Ramp& ramp : kRamps)
    for (int i = 0; i < ramp.count; ++i) {
      Rgb c = along(ramp.stops, i, ramp.count);
      int index = ramp.first + i;
      if (set[index]) throw std::logic_error("kvor.pal: entry set twice");
      pal.set(index, to_dac(c.r), to_dac(c.g), to_dac(c.b));
      set[index] = true;
    }
  for (const Role& role : kRoles) {
    if (set[role.index]) throw std::logic_error("kvor.pal: entry set twice");
    pal.set(role.index, to_dac(float(role.r)), to_dac(float(role.g)), to_dac(float(role.b)));
    set[role.index] = true;
  }
  for (bool s : set)
    if (!s) throw std::logic_error("kvor.pal: entry left unset");
  return pal;
}

std::vector<int> range(int first, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + i);
  return out;
}
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 0 ... below 1 (the noise's own scale reaches 1): the pictures were made with this one.
float hash01(int x, int y, uint32_t seed) { return float(pixel_hash(x, y, seed) & 0xFFFFFF) / float(0x1000000); }

// ---- grounds

// Relief lit from the top left: the height difference across the pixel, light side minus dark.
float relief(float x, float y, float cell, int octaves, uint32_t seed) {
  return fbm(x - 1.f, y - 1.f, cell, octaves, seed) - fbm(x + 1.f, y + 1.f, cell, octaves, seed);
}

Rgb meadow(int x, int y) {
  float fx = float(x), fy = float(y);
  float patches = fbm(fx, fy, 56.f, 4, 11);
  float clumps = fbm(fx, fy, 10.f, 2, 12);
  float blades = noise(fx, fy / 3.f, 1.f, 13);
  float light = relief(fx, fy, 22.f, 3, 14);
  float t =
      0.42f + 0.45f * (patches - 0.5f) + 0.30f * (clumps - 0.5f) + 0.16f * (blades - 0.5f) + 1.6f * light;
  Rgb dark = rgb8(58, 98, 34), bright = rgb8(132, 166, 70);
  return mix(dark, bright, std::clamp(t, 0.f, 1.f));
}

Rgb desert(int x, int y) {
  float fx = float(x), fy = float(y);
  float dunes = fbm(fx, fy, 80.f, 3, 21);
  float warp = fbm(fx, fy, 36.f, 2, 22);
  float phase = (fx * 0.16f + fy * 0.50f + 14.f * warp) * 0.9f;
  float ripple = std::pow(0.5f + 0.5f * std::sin(phase), 3.f);  // sharp crests, wide troughs
  float grain = noise(fx, fy, 1.f, 23);
  float light = relief(fx, fy, 48.f, 3, 24);
  float t = 0.50f + 0.40f * (dunes - 0.5f) + 0.10f * ripple + 0.12f * (grain - 0.5f) + 2.2f * light;
  return mix(rgb8(160, 126, 78), rgb8(216, 190, 140), std::clamp(t, 0.f, 1.f));
}

Rgb snow(int x, int y) {
  float fx = float(x), fy = float(y);
  float drifts = fbm(fx, fy, 64.f, 4, 31);
  float grain = noise(fx, fy, 1.f, 32);
  float light = relief(fx, fy, 30.f, 3, 33);
  float t = 0.52f + 0.35f * (drifts - 0.5f) + 0.07f * (grain - 0.5f) + 2.6f * light;
  return mix(rgb8(150, 168, 200), rgb8(236, 242, 250), std::clamp(t, 0.f, 1.f));
}

// A few small stones on the sand, placed one per cell at most.
void scatter_pebbles(Picture& p) {
  for (int cy = 28; cy < 200; cy += 14)
    for (int cx = 0; cx < 320; cx += 14) {
      if (hash01(cx, cy, 41) > 0.16f) continue;
      int x = cx + int(pixel_hash(cx, cy, 42) % 12), y = cy + int(pixel_hash(cx, cy, 43) % 12);
      if (y + 1 >= 200 || x + 1 >= 320) continue;
      p.at(x, y) = 79;
      p.at(x + 1, y + 1) = 78;
      if (hash01(cx, cy, 44) < 0.5f) p.at(x + 1, y) = 78;
    }
}

void scatter_sparkles(Picture& p) {
  for (int y = 28; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (hash01(x, y, 61) < 0.0006f) p.at(x, y) = uint8_t(236 + pixel_hash(x, y, 62) % 4);
}

// The status strip on rows 0-24: a steel plate with one section per player, a recess
// for the tank picture at (x0 + 5, 4) and room for the two texts from x0 + 30.
void status_strip(Canvas& c) {
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 320; ++x) {
      float brushed = noise(float(x) / 6.f, float(y), 1.f, 71);
      float t = 0.80f - 0.10f * float(y) / 24.f + 0.05f * (brushed - 0.5f);
      c.at(x, y) = mix(rgb8(30, 34, 42), rgb8(244, 244, 240), t);
    }
  auto line_h = [&](int x1, int x2, int y, Rgb colour) {
    for (int x = x1; x <= x2; ++x) c.at(x, y) = colour;
  };
  auto line_v = [&](int x, int y1, int y2, Rgb colour) {
    for (int y = y1; y <= y2; ++y) c.at(x, y) = colour;
  };
  Rgb lit = rgb8(244, 244, 240), dark = rgb8(70, 76, 88), deep = rgb8(40, 44, 54);
  line_h(0, 319, 0, lit);
  line_h(0, 319, 24, deep);
  for (int s = 0; s < 3; ++s) {
    int x0 = s * 107, x1 = s == 2 ? 319 : x0 + 106;
    line_v(x0, 0, 23, lit);
    line_v(x1, 1, 24, dark);
    // the tank's recess: inset, lit from the top left, so its bottom and right edges are light
    for (int y = 3; y <= 23; ++y)
      for (int x = x0 + 4; x <= x0 + 25; ++x)
        c.at(x, y) = mix(rgb8(92, 100, 112), rgb8(124, 130, 142), float(y - 3) / 20.f);
    line_h(x0 + 3, x0 + 26, 2, dark);
    line_v(x0 + 3, 2, 23, dark);
    line_h(x0 + 4, x0 + 26, 24, lit);
    line_v(x0 + 26, 3, 24, lit);
    // rivets at the section's right end
    for (int ry : {4, 20}) {
      c.at(x1 - 4, ry) = lit;
      c.at(x1 - 3, ry + 1) = dark;
      c.at(x1 - 4, ry + 1) = rgb8(150, 156, 166);
      c.at(x1 - 3, ry) = rgb8(150, 156, 166);
    }
  }
}

std::vector<uint8_t> grounds() {
  const Palette pal = battle_palette();
  std::vector<uint8_t> out;
  Rgb (*const shade[3])(int, int) = {meadow, desert, snow};
  const int first[3] = {80, 112, 144};
  for (int s = 0; s < 3; ++s) {
    Canvas field(320, 200), strip(320, 200);
    for (int y = 25; y < 200; ++y)
      for (int x = 0; x < 320; ++x) field.at(x, y) = shade[s](x, y);
    status_strip(strip);
    Picture ground = quantise(field, pal, 6.f, range(first[s], 32));
    Picture plate = quantise(strip, pal, 3.f, range(176, 16));
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 320; ++x) ground.at(x, y) = plate.at(x, y);
    if (s == 1) scatter_pebbles(ground);
    if (s == 2) scatter_sparkles(ground);
    append(out, ground.top_first());
  }
  return out;
}

// ---- sprites: shapes in the object's own frame, rotated and supersampled

// The object's frame: x to its right, y to its rear, so its front is at negative y; units pixels.
struct Shape {
  enum Kind { kBox, kDisc, kPolygon } kind = kBox;
  float cx = 0, cy = 0, hw = 0, hh = 0, radius = 0;  // box: centre, half sizes, corner radius
  std::vector<Point> points;                         // polygon
  Rgb colour;
  float treads = 0;  // period of cross stripes along y, 0 for none
  float grille = 0;  // period of stripes along x, 0 for none

  bool inside(Point p) const {
    switch (kind) {
      case kBox: {
        float dx = std::max(std::fabs(p.x - cx) - (hw - radius), 0.f);
        float dy = std::max(std::fabs(p.y - cy) - (hh - radius), 0.f);
        return dx * dx + dy * dy <= radius * radius;
      }
      case kDisc:
        return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= radius * radius;
      case kPolygon: {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          Point a = points[i], b = points[j];
          if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) in = !in;
        }
        return in;
      }
    }
    return false;
  }
};

Shape box(float cx, float cy, float hw, float hh, float r, Rgb c) {
  Shape s;
  s.kind = Shape::kBox;
  s.cx = cx, s.cy = cy, s.hw = hw, s.hh = hh, s.radius = std::max(r, 0.001f), s.colour = c;
  return s;
}
Shape disc(float cx, float cy, float r, Rgb c) {
  Shape s;
  s.kind = Shape::kDisc;
  s.cx = cx, s.cy = cy, s.radius = r, s.colour = c;
  return s;
}
Shape polygon(std::vector<Point> points, Rgb c) {
  Shape s;
  s.kind = Shape::kPolygon;
  s.points = std::move(points), s.colour = c;
  return s;
}
Shape treads(Shape s, float period) {
  s.treads = period;
  return s;
}
Shape grille(Shape s, float period) {
  s.grille = period;
  return s;
}

// Mirrors a shape to the object's other side.
Shape mirrored(Shape s) {
  s.cx = -s.cx;
  for (Point& p : s.points) p.x = -p.x;
  std::reverse(s.points.begin(), s.points.end());
  return s;
}

// The pixel colours and coverage of layered shapes drawn on a size × size picture with the
// object's centre at the picture's centre, turned `degrees` clockwise; light from the top left.
struct Rendered {
  std::vector<Rgb> colour;
  std::vector<float> cover;
};
Rendered render(const std::vector<Shape>& layers, int size, float degrees) {
  constexpr int kSub = 6;
  const float a = degrees * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
  const float half = float(size) / 2.f;
  // Screen offsets turned into the object's frame.
  auto local = [&](float sx, float sy) { return Point{sx * cs + sy * sn, -sx * sn + sy * cs}; };
  const float rim = 0.85f;
  const Point toward_light = local(-rim * 0.7071f, -rim * 0.7071f);
  Rendered out{std::vector<Rgb>(size_t(size) * size), std::vector<float>(size_t(size) * size)};
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Rgb sum;
      int hits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          Point p = local(float(px) + (float(sx) + 0.5f) / kSub - half,
                          float(py) + (float(sy) + 0.5f) / kSub - half);
          const Shape* top = nullptr;
          for (const Shape& s : layers)
            if (s.inside(p)) top = &s;
          if (!top) continue;
          float k = 1.f;
          if (!top->inside({p.x + toward_light.x, p.y + toward_light.y}))
            k = 1.35f;
          else if (!top->inside({p.x - toward_light.x, p.y - toward_light.y}))
            k = 0.62f;
          if (top->treads > 0 && std::fmod(p.y + 64.f, top->treads) < top->treads / 2) k *= 0.72f;
          if (top->grille > 0 && std::fmod(p.x + 64.f, top->grille) < top->grille / 2) k *= 0.70f;
          Rgb c = scale(top->colour, k);
          sum.r += c.r, sum.g += c.g, sum.b += c.b;
          ++hits;
        }
      size_t at = size_t(py) * size + px;
      out.cover[at] = float(hits) / (kSub * kSub);
      if (hits) out.colour[at] = scale(sum, 1.f / float(hits));
    }
  return out;
}

// Quantises a rendering to the allowed entries; pixels less than half covered stay 0, and a
// solid pixel with an empty neighbour below or to the right is darkened as an outline.
Picture sprite(const Rendered& r, int size, const Palette& pal, const std::vector<int>& allowed) {
  Canvas c(size, size);
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && r.cover[size_t(y) * size + x] >= 0.5f;
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb colour = r.colour[size_t(y) * size + x];
      if (solid(x, y) && (!solid(x + 1, y) || !solid(x, y + 1))) colour = scale(colour, 0.55f);
      c.at(x, y) = colour;
    }
  Picture p = quantise(c, pal, 0.f, allowed);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (!solid(x, y)) p.at(x, y) = 0;
  return p;
}

// The hulls, drawn pointing up. Each silhouette is symmetric front to back and side to
// side and lies within 8 pixels of the centre, so every turn stays inside the collision
// square; the cannon's turret covers the middle, so the details lie around it.
std::vector<Shape> hull_shape(int type) {
  std::vector<Shape> l;
  if (type == 0) {  // a medium tank in brick red: long tracks, sloped front, engine deck
    Rgb track = rgb8(88, 84, 80), body = rgb8(184, 62, 38), deck = rgb8(124, 38, 24);
    l.push_back(treads(box(-4.1f, 0, 1.5f, 6.5f, 1.3f, track), 1.5f));
    l.push_back(mirrored(l.back()));
    l.push_back(polygon({{-2.4f, -6.1f},
                         {2.4f, -6.1f},
                         {3.6f, -4.6f},
                         {3.6f, 5.4f},
                         {3.0f, 6.0f},
                         {-3.0f, 6.0f},
                         {-3.6f, 5.4f},
                         {-3.6f, -4.6f}},
                        body));
    l.push_back(grille(box(0, 4.3f, 2.2f, 1.2f, 0.3f, deck), 1.1f));
    l.push_back(box(0, -5.2f, 1.8f, 0.55f, 0.2f, rgb8(236, 132, 96)));  // lit glacis edge
  } else if (type == 1) {  // a broad heavy tank in yellow: side skirts, chamfered hull, exhausts
    Rgb skirt = rgb8(110, 88, 30), body = rgb8(236, 200, 52), plate = rgb8(176, 136, 28);
    l.push_back(treads(box(-4.6f, 0, 1.6f, 5.9f, 1.2f, skirt), 2.0f));
    l.push_back(mirrored(l.back()));
    l.push_back(polygon({{-2.0f, -6.2f},
                         {2.0f, -6.2f},
                         {4.2f, -4.0f},
                         {4.2f, 4.0f},
                         {2.0f, 6.2f},
                         {-2.0f, 6.2f},
                         {-4.2f, 4.0f},
                         {-4.2f, -4.0f}},
                        body));
    l.push_back(box(0, -4.9f, 2.6f, 0.8f, 0.3f, plate));
    l.push_back(disc(-1.8f, 4.7f, 0.9f, rgb8(40, 34, 24)));
    l.push_back(disc(1.8f, 4.7f, 0.9f, rgb8(40, 34, 24)));
  } else {  // a round hover tank in sea blue: rubber skirt, pointed deck, two ducted fans
    Rgb skirt = rgb8(40, 52, 72), body = rgb8(48, 140, 196), fan = rgb8(20, 48, 80);
    l.push_back(disc(0, 0, 7.1f, skirt));
    l.push_back(polygon({{0, -6.3f},
                         {3.4f, -4.4f},
                         {5.4f, -0.6f},
                         {5.0f, 3.0f},
                         {3.0f, 5.3f},
                         {-3.0f, 5.3f},
                         {-5.0f, 3.0f},
                         {-5.4f, -0.6f},
                         {-3.4f, -4.4f}},
                        body));
    l.push_back(grille(disc(-2.4f, 3.4f, 1.5f, fan), 0.9f));
    l.push_back(grille(disc(2.4f, 3.4f, 1.5f, fan), 0.9f));
    l.push_back(disc(0, -4.6f, 0.9f, rgb8(190, 240, 255)));  // sensor
  }
  return l;
}

// The cannon, the same for every type: a turret at the centre and a barrel to the front.
std::vector<Shape> cannon_shape() {
  Rgb steel = rgb8(112, 118, 128), barrel = rgb8(92, 96, 106);
  return {box(0, -4.4f, 0.8f, 2.8f, 0.2f, barrel), box(0, -6.8f, 1.1f, 0.8f, 0.2f, rgb8(56, 60, 68)),
          disc(0, 0, 2.9f, rgb8(52, 56, 64)), disc(0, 0, 2.3f, steel),
          disc(-0.7f, -0.7f, 0.8f, rgb8(168, 174, 184))};
}

const int kHullRamp[3][2] = {{16, 18}, {35, 21}, {57, 13}};

std::vector<int> hull_colours(int type) {
  return joined(range(kHullRamp[type][0], kHullRamp[type][1]), range(2, 14));
}

// Hull of `type` for direction `d`, top row first, kept inside the collision square.
Picture hull(int type, int d, const Palette& pal) {
  Picture p = sprite(render(hull_shape(type), 20, float(d) * 15.f), 20, pal, hull_colours(type));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (x < 2 || y < 2 || x > 17 || y > 17) p.at(x, y) = 0;
  return p;
}

Picture cannon(int d, const Palette& pal) {
  return sprite(render(cannon_shape(), 16, float(d) * 15.f), 16, pal, joined(range(2, 14), range(71, 5)));
}

// The bush: leaf clusters over a disc, dense over every place a hull can cover.
Picture bush(const Palette& pal) {
  struct Cluster {
    float x, y, r;
  };
  std::vector<Cluster> clusters = {{10, 10, 6.5f}};
  for (int i = 0; i < 9; ++i) {  // a ring of clusters round the middle
    float a = float(i) * 2.f * kPi / 9.f + 0.3f;
    float d = 5.6f + 1.2f * hash01(i, 0, 81);
    clusters.push_back({10 + d * std::cos(a), 10 + d * std::sin(a), 3.4f + 0.8f * hash01(i, 1, 82)});
  }
  for (int i = 0; i < 5; ++i) {  // and a few on top
    float a = float(i) * 2.f * kPi / 5.f + 1.1f;
    clusters.push_back({10 + 3.f * std::cos(a), 10 + 3.f * std::sin(a), 2.6f});
  }
  Canvas c(20, 20);
  Picture solid(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      int top = -1;
      for (size_t i = 0; i < clusters.size(); ++i) {
        float dx = px - clusters[i].x, dy = py - clusters[i].y;
        if (dx * dx + dy * dy <= clusters[i].r * clusters[i].r) top = int(i);
      }
      if (top < 0) continue;
      const Cluster& k = clusters[size_t(top)];
      // a leaf ball lit from the top left, with leaf grain over it
      float nx = (px - k.x) / k.r, ny = (py - k.y) / k.r;
      float lit = std::clamp(0.55f - 0.45f * (nx + ny) * 0.7071f, 0.f, 1.f);
      float grain = hash01(x, y, 83);
      float t = std::clamp(0.15f + 0.6f * lit + 0.3f * (grain - 0.5f), 0.f, 1.f);
      c.at(x, y) = mix(rgb8(10, 40, 14), rgb8(120, 180, 72), t);
      solid.at(x, y) = 1;
    }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (solid.at(x, y) && (x == 19 || y == 19 || !solid.at(x + 1, y) || !solid.at(x, y + 1)))
        c.at(x, y) = scale(c.at(x, y), 0.5f);
  Picture p = quantise(c, pal, 0.f, range(192, 16));
  for (size_t i = 0; i < p.pixels.size(); ++i)
    if (!solid.pixels[i]) p.pixels[i] = 0;
  return p;
}

std::vector<uint8_t> read_built(const Paths& paths, const std::string& relative) {
  std::ifstream in(paths.output + "/" + relative, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() != 768) throw std::runtime_error("cannot read " + paths.output + "/" + relative);
  return bytes;
}

// The setup screen's picture of a type: hull and cannon of direction 0, as the battle draws
// them, in the nearest menu.pal colours over the panel's face colour.
Picture setup_tank(int type, const Palette& pal, const Palette& menu) {
  Picture h = hull(type, 0, pal), g = cannon(0, pal);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (g.at(x, y)) h.at(x + 2, y + 2) = g.at(x, y);
  Canvas c(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const uint8_t* rgb = pal.rgb + h.at(x, y) * 3;
      c.at(x, y) = rgb8(rgb[0], rgb[1], rgb[2]);
    }
  Picture out = quantise(c, menu, 0.f);
  for (size_t i = 0; i < out.pixels.size(); ++i)
    if (!h.pixels[i]) out.pixels[i] = 62;
  return out;
}

}  // namespace

void build_battle(const Paths& paths) {
  const Palette pal = battle_palette();
  write_output(paths, "kvor.pal", pal.bytes());
  write_output(paths, "gfx/tausta.gfx", grounds());
  write_output(paths, "gfx/objektit.gfx", bush(pal).bottom_first());

  std::vector<uint8_t> hulls, cannons;
  for (int type = 0; type < 3; ++type)
    for (int d = 0; d < 24; ++d) append(hulls, hull(type, d, pal).bottom_first());
  for (int d = 0; d < 24; ++d) append(cannons, cannon(d, pal).bottom_first());
  write_output(paths, "gfx/tankki.gfx", hulls);
  write_output(paths, "gfx/tykki.gfx", cannons);

  Palette menu;
  std::vector<uint8_t> menu_bytes = read_built(paths, "menu.pal");
  std::copy(menu_bytes.begin(), menu_bytes.end(), menu.rgb);
  std::vector<uint8_t> setup;
  for (int type = 0; type < 3; ++type) append(setup, setup_tank(type, pal, menu).bottom_first());
  write_output(paths, "gfx/asettank.gfx", setup);
}

}  // namespace data
