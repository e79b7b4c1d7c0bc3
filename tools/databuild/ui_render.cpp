// Drawing for the interface pictures: colour canvases, shapes, text and quantising to a palette.
#include "ui_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace data {

// Does not limit t, so a value outside 0 ... 1 overshoots the two colours; blend() limits its
// alpha for this reason.
Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb rgb8(int r, int g, int b) { return {float(r), float(g), float(b)}; }

Rgb along(const std::vector<Rgb>& stops, int i, int count) {
  float t = count == 1 ? 0.f : float(i) / float(count - 1) * float(stops.size() - 1);
  // For the last entry t is stops.size() - 1, and the limit keeps k + 1 a valid stop. With 3 stops
  // and 5 entries, entry 3 has t = 1.5, halfway between stops 1 and 2.
  size_t k = std::min(size_t(t), stops.size() - 2);
  return mix(stops[k], stops[k + 1], t - float(k));
}

// 255 / 4 rounds to 64, which the clamp brings down to 63, so full white becomes 252.
int to_dac(float v) { return std::clamp(int(std::lround(v / 4.f)), 0, 63) * 4; }

uint32_t pixel_hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates, which noise() can pass for
  // cells left of or above 0, also give a repeatable result.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

void Canvas::blend(int x, int y, Rgb colour, float alpha) {
  if (!inside(x, y) || alpha <= 0) return;
  Rgb& p = at(x, y);
  p = mix(p, colour, std::min(alpha, 1.f));
}

// Each sample row collects the places where edges cross it and sorts them; the samples between the
// first and second crossing, the third and fourth and so on are inside.
void fill_shape(Mask& mask, const std::vector<Contour>& contours) {
  constexpr int kSub = 4;
  std::vector<float> crossings;
  for (int y = 0; y < mask.height; ++y) {
    std::vector<int> hits(size_t(mask.width), 0);
    for (int sy = 0; sy < kSub; ++sy) {
      float fy = y + (sy + 0.5f) / kSub;
      crossings.clear();
      for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
          Point a = c[i], b = c[(i + 1) % c.size()];
          // The one-sided comparison counts a corner shared by two edges correctly and skips level
          // edges, which would divide by zero below. A closed contour so gives an even number of
          // crossings, and the pairs come out whole.
          if ((a.y <= fy) == (b.y <= fy)) continue;
          crossings.push_back(a.x + (fy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        for (int sx = 0; sx < mask.width * kSub; ++sx) {
          float fx = (sx + 0.5f) / kSub;
          if (fx >= crossings[i] && fx < crossings[i + 1]) ++hits[size_t(sx / kSub)];
        }
    }
    for (int x = 0; x < mask.width; ++x)
      mask.ref(x, y) = std::max(mask.ref(x, y), hits[size_t(x)] / float(kSub * kSub));
  }
}

// Each pass averages along rows from out into h, then along columns back into out; working in
// place would mix in pixels already averaged. Outside pixels read as 0 but still count in the
// divisor, so coverage fades at the borders.
Mask blur(const Mask& m, int radius) {
  Mask out = m;
  for (int pass = 0; pass < 2; ++pass) {
    Mask h(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        float s = 0;
        for (int d = -radius; d <= radius; ++d) s += out.at(x + d, y);
        h.ref(x, y) = s / float(2 * radius + 1);
      }
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) {
        float s = 0;
        for (int d = -radius; d <= radius; ++d) s += h.at(x, y + d);
        out.ref(x, y) = s / float(2 * radius + 1);
      }
  }
  return out;
}

Mask grow(const Mask& m, int radius) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) best = std::max(best, m.at(x + dx, y + dy));
      out.ref(x, y) = best;
    }
  return out;
}

// Reads from x - dx, so a positive dx moves the shape right. Pixels whose source lies outside
// become 0.
Mask shifted(const Mask& m, int dx, int dy) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) out.ref(x, y) = m.at(x - dx, y - dy);
  return out;
}

int text_width(const BitmapFont& font, const std::string& text, int scale) {
  return font.width(text) * scale;
}

int draw_text(Mask& mask, const BitmapFont& font, int x, int y, const std::string& text, int scale) {
  int start = x;
  for (unsigned char c : text) {
    const Glyph& g = font.glyph[c];
    // Anything outside the glyph counts as blank, so the neighbour tests below need no special
    // case at its edges.
    auto ink = [&](int gx, int gy) {
      return gx >= 0 && gy >= 0 && gx < g.width && gy < font.height && g.ink[size_t(gy) * g.width + gx];
    };
    for (int gy = 0; gy < font.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx) {
        bool p = ink(gx, gy);
        if (scale != 2) {
          if (!p) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx)
              if (mask.inside(x + gx * scale + sx, y + gy * scale + sy))
                mask.ref(x + gx * scale + sx, y + gy * scale + sy) = 1;
          continue;
        }
        // Doubling that rounds the corners of diagonal strokes.
        bool a = ink(gx, gy - 1), b = ink(gx + 1, gy), cl = ink(gx - 1, gy), d = ink(gx, gy + 1);
        bool e[4] = {p, p, p, p};
        // A quarter takes the value of its two adjoining neighbours when they agree and the other
        // two differ from them. A blank pixel with ink above and left but not right or below gets
        // its top left quarter inked, so blank pixels cannot be skipped at this scale.
        if (cl == a && cl != d && a != b) e[0] = a;
        if (a == b && a != cl && b != d) e[1] = b;
        if (d == cl && d != b && cl != a) e[2] = cl;
        if (b == d && b != a && d != cl) e[3] = d;
        for (int i = 0; i < 4; ++i) {
          int px = x + gx * 2 + (i & 1), py = y + gy * 2 + (i >> 1);
          if (e[i] && mask.inside(px, py)) mask.ref(px, py) = 1;
        }
      }
    x += (g.width + 1) * scale;
  }
  // Takes off the scaled gap after the last glyph; empty text therefore returns -scale.
  return x - start - scale;
}

namespace {

// 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
float hash01(int x, int y, uint32_t seed) { return float(pixel_hash(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }

}  // namespace

float noise(float x, float y, float cell, uint32_t seed) {
  float fx = x / cell, fy = y / cell;
  // Rounds down rather than towards zero, so tx and ty stay within 0 ... 1 for negative
  // coordinates too.
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  // This curve is level at 0 and 1, which hides creases where cells meet.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  float c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, float cell, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave has its own seed, so the finer layers do not repeat the pattern of the coarser
    // ones.
    sum += noise(x, y, cell, seed + uint32_t(i) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
    cell *= 0.5f;
  }
  // Dividing by the weights used, 1 + 0.5 + 0.25 = 1.75 for three octaves, keeps the result in 0
  // ... 1. At least one octave is needed.
  return sum / total;
}

Picture quantise(const Canvas& c, const Palette& pal, float dither, const std::vector<int>& allowed) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<int> entries = allowed;
  if (entries.empty())
    for (int i = 0; i < 256; ++i) entries.push_back(i);
  std::map<uint32_t, uint8_t> cache;  // the same colour always finds the same entry
  Picture out(c.width, c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // The offset is centred on zero: a strength of 8 gives -3.75 ... 3.75 over the 16 cells of
      // the pattern.
      float d = dither * ((kBayer[y & 3][x & 3] + 0.5f) / 16.f - 0.5f);
      Rgb p = c.at(x, y);
      auto channel = [&](float v) { return std::clamp(int(std::lround(v + d)), 0, 255) >> 2; };
      int r = channel(p.r), g = channel(p.g), b = channel(p.b);
      uint32_t key = uint32_t(r << 12 | g << 6 | b);
      auto found = cache.find(key);
      if (found == cache.end()) {
        int best = entries[0];
        long best_cost = -1;
        for (int i : entries) {
          long dr = r * 4 - pal.rgb[i * 3], dg = g * 4 - pal.rgb[i * 3 + 1], db = b * 4 - pal.rgb[i * 3 + 2];
          long cost = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          // A negative best_cost means nothing has been tried yet. On a tie the entry listed first
          // stays.
          if (best_cost < 0 || cost < best_cost) best = i, best_cost = cost;
        }
        found = cache.emplace(key, uint8_t(best)).first;
      }
      out.at(x, y) = found->second;
    }
  return out;
}

Palette median_cut(const Canvas& c) {
  struct Entry {
    int rgb[3];
    long count;
  };
  // Counts colours at 6 bits a component, packed into 18 bits, so nearly equal shades share one
  // entry.
  std::map<uint32_t, long> histogram;
  for (const Rgb& p : c.px) {
    int r = std::clamp(int(std::lround(p.r)), 0, 255) >> 2;
    int g = std::clamp(int(std::lround(p.g)), 0, 255) >> 2;
    int b = std::clamp(int(std::lround(p.b)), 0, 255) >> 2;
    ++histogram[uint32_t(r << 12 | g << 6 | b)];
  }
  std::vector<Entry> all;
  for (auto [key, count] : histogram)
    all.push_back({{int(key >> 12), int(key >> 6 & 63), int(key & 63)}, count});
  std::vector<std::vector<Entry>> boxes = {all};
  while (boxes.size() < 255) {
    // Split the box whose longest side, weighted by its pixels, is the greatest.
    size_t pick = boxes.size();
    double pick_score = 0;
    int pick_axis = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // A box with a single colour cannot be split. When no box can be, pick keeps its starting
      // value and the loop ends with fewer than 255 colours.
      if (boxes[i].size() < 2) continue;
      long pixels = 0;
      for (const Entry& e : boxes[i]) pixels += e.count;
      for (int axis = 0; axis < 3; ++axis) {
        int lo = 63, hi = 0;
        for (const Entry& e : boxes[i]) lo = std::min(lo, e.rgb[axis]), hi = std::max(hi, e.rgb[axis]);
        double score = double(hi - lo) * std::sqrt(double(pixels));
        if (score > pick_score) pick = i, pick_score = score, pick_axis = axis;
      }
    }
    if (pick == boxes.size()) break;
    std::vector<Entry>& box = boxes[pick];
    std::stable_sort(box.begin(), box.end(),
                     [&](const Entry& a, const Entry& b) { return a.rgb[pick_axis] < b.rgb[pick_axis]; });
    long pixels = 0, half = 0;
    for (const Entry& e : box) pixels += e.count;
    size_t cut = 1;
    // Moves the cut up until the lower part holds at least half the pixels. Counts 5, 1, 1 cut
    // after the first entry; counts 1, 1, 6 run to the end, and the limit below brings the cut
    // back to 2.
    for (; cut < box.size(); ++cut) {
      half += box[cut - 1].count;
      if (half * 2 >= pixels) break;
    }
    cut = std::min(cut, box.size() - 1);  // both halves keep an entry, so no box is empty
    std::vector<Entry> upper(box.begin() + long(cut), box.end());
    box.resize(cut);
    // Adding to boxes may move its contents, so the reference box must not be used after this.
    boxes.push_back(std::move(upper));
  }
  std::vector<std::array<int, 3>> colours;
  for (const auto& box : boxes) {
    double sum[3] = {};
    long pixels = 0;
    for (const Entry& e : box) {
      for (int k = 0; k < 3; ++k) sum[k] += double(e.rgb[k]) * e.count;
      pixels += e.count;
    }
    colours.push_back({int(sum[0] / pixels + 0.5), int(sum[1] / pixels + 0.5), int(sum[2] / pixels + 0.5)});
  }
  // Orders the entries from dark to light, with green weighing most and blue least.
  std::stable_sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
    return a[0] * 3 + a[1] * 4 + a[2] * 2 < b[0] * 3 + b[1] * 4 + b[2] * 2;
  });
  Palette pal;
  for (size_t i = 0; i < colours.size() && i < 255; ++i)
    pal.set(int(i) + 1, colours[i][0] * 4, colours[i][1] * 4, colours[i][2] * 4);
  return pal;
}

}  // namespace data
