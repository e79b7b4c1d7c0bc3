// The desktop icon: the green tank at 45 degrees, as the battle draws it, in crisp SVG pixels.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "common.h"

namespace data {

namespace {

constexpr int kDirection = 3;  // 45 degrees: the tank reads as a tank at icon sizes

std::vector<uint8_t> read_built_file(const Paths& paths, const std::string& relative, size_t at_least) {
  std::ifstream in(paths.output + "/" + relative, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < at_least) throw std::runtime_error("cannot read " + paths.output + "/" + relative);
  return bytes;
}

}  // namespace

void build_icon(const Paths& paths) {
  std::vector<uint8_t> pal = read_built_file(paths, "kvor.pal", 768);
  std::vector<uint8_t> hulls = read_built_file(paths, "gfx/tankki.gfx", 24 * 400);
  std::vector<uint8_t> cannons = read_built_file(paths, "gfx/tykki.gfx", 24 * 256);

  // Pictures are stored bottom row first; the cannon lies over the hull at (2, 2).
  uint8_t pixel[20][20] = {};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixel[y][x] = hulls[kDirection * 400 + (19 - y) * 20 + x];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (uint8_t c = cannons[kDirection * 256 + (15 - y) * 16 + x]) pixel[y + 2][x + 2] = c;

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" width=\"256\" height=\"256\" "
         "shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20;) {
      uint8_t c = pixel[y][x];
      int run = 1;
      while (x + run < 20 && pixel[y][x + run] == c) ++run;
      if (c != 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", pal[c * 3], pal[c * 3 + 1], pal[c * 3 + 2]);
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\""
            << colour << "\"/>\n";
      }
      x += run;
    }
  }
  svg << "</svg>\n";
  std::string text = svg.str();
  write_output(paths, "kvor.svg", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace data
