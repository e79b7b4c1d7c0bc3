// The map rules, the map checker and the battlefield preview.
#include "editor/mapcheck.h"

#include <algorithm>
#include <cstdio>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/random.h"
#include "machine.h"
#include "png_shot.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// Index k stands for player k + 1 throughout: in start_touches_wall, in Tanktype and as bit k of
// the `hidden` mask.
Tank* const kTanks[3] = {&player1, &player2, &player3};

// What the reader left, in the file's own numbers: rows from the top of the field.
void describe(const std::string& file) {
  std::printf("%s: \"%s\"\n", file.c_str(), cp437_to_utf8(Map.name).c_str());
  std::printf("  ground %d\n", Map.surface);
  const int16_t start[3][2] = {{Map.p1x, Map.p1y}, {Map.p2x, Map.p2y}, {Map.p3x, Map.p3y}};
  std::printf("  start points");
  // World rows count from the top of the screen and the field begins at row 25, so a start point
  // at row 101 prints as 76. Columns need no shift.
  for (int k = 0; k < 3; ++k) std::printf(" %d: (%d, %d)", k + 1, start[k][0], start[k][1] - 25);
  std::printf("\n");
  MapData m = map_of_world();
  std::printf("  walls %d", m.head.walls);
  for (int i = 0; i < m.head.walls; ++i) {
    const Wall& w = m.walls[i];
    // A new output line begins before walls 0, 4, 8 and so on.
    std::printf("%s (%d, %d)-(%d, %d)", i % 4 == 0 ? "\n   " : "", w.x, w.y - 25, w.x2, w.y2 - 25);
  }
  std::printf("\n  bushes %d", m.head.bushes);
  for (int i = 0; i < m.head.bushes; ++i)
    std::printf("%s (%d, %d)", i % 6 == 0 ? "\n   " : "", m.bushes[i].x, m.bushes[i].y - 25);
  std::printf("\n  mines %d\n", Map.mines);
}

// The counts and entries cleared as round setup clears them before it reads a map.
void clearmap() {
  Map.walls = Map.bushes = Map.mines = 0;
  // Entries 0 to 3 are not the map's: its wall i sits at wall[4 + i], so the loop leaves them
  // alone.
  for (int w = 4; w < MAXWALLS; ++w) wall[w].kaytossa = 0;
  for (Pensas& p : pensas) p.kaytossa = 0;
}

std::string basename_of(const std::string& path) {
  // Both separators count, since a path may be a DOS or a host one: "maps/a.map" gives "a.map",
  // and a path with neither comes back whole.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Three players with mines and bushes, so that all the map holds shows; the rest as set.
void showeverything() {
  // Nothing here puts the settings back. The editor, which must keep them, wraps its calls in
  // ShowAll instead.
  Player3 = 1;
  Usemine = 1;
  Usebush = 1;
}

}  // namespace

// Corner order is tested first because the later comparisons take (x, y) as the top left. The wall
// must then lie on the screen below the status strip, and also overlap the area inside the
// borders: reaching partly into a border is allowed, lying wholly in one is not.
bool wall_in_field(const Wall& w) {
  if (w.x > w.x2 || w.y > w.y2) return false;
  if (w.x < 0 || w.x2 > 319 || w.y < 25 || w.y2 > 199) return false;
  return w.x2 >= kFieldLeft && w.x <= kFieldRight && w.y2 >= kFieldTop && w.y <= kFieldBottom;
}

bool mapfile_name_ok(const std::string& name) {
  // The stem's length: "a.map" gives 1 and passes, ".map" gives 0 and a nine-letter stem gives 9,
  // both refused. Names under four characters also give 0, so the subtraction cannot wrap.
  size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
  if (dot < 1 || dot > 8 || name.compare(dot, 4, ".map") != 0) return false;
  for (size_t i = 0; i < dot; ++i) {
    char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Tests the tank where it stands in the world now, so a round must have been set up on the map
// first; k is 0 to 2.
bool start_touches_wall(int k) { return touches_wall(*kTanks[k]); }

std::vector<MapNote> round_problems(const std::string& bytes, const std::string& file) {
  std::vector<MapNote> problems;
  set_round_map(bytes, file);
  uusipeli();
  clear_round_map();
  for (int k = 0; k < 3; ++k)
    if (start_touches_wall(k))
      problems.push_back(MapNote{MapNote::kStartTouches, 0,
                                 "PLAYER" + std::to_string(k + 1) + " starts touching a wall (tank type " +
                                     std::to_string(Tanktype[k]) + ", facing up)"});
  for (int i = 0; i < Map.walls; ++i) {
    const Wall& w = wall[4 + i];
    if (w.kaytossa != 1) break;
    std::string which = "WALL " + std::to_string(i + 1) + " (" + std::to_string(w.x) + ", " +
                        std::to_string(w.y - 25) + ")-(" + std::to_string(w.x2) + ", " +
                        std::to_string(w.y2 - 25) + ")";
    // Asked before wall_in_field, which also refuses swapped corners and would have them reported
    // as lying outside.
    if (w.x > w.x2 || w.y > w.y2)
      problems.push_back(
          MapNote{MapNote::kWallSwapped, 0, which + " has its corners swapped: it blocks nothing"});
    else if (!wall_in_field(w))
      problems.push_back(
          MapNote{MapNote::kWallOutside, 0, which + " lies outside the field, in the border walls"});
  }
  return problems;
}

// The status becomes 1 when a file cannot be read or is no map, and the remaining files are still
// checked. Warnings alone leave it 0.
int check_maps(const std::vector<std::string>& files) {
  int status = 0;
  showeverything();
  for (const std::string& file : files) {
    std::string bytes;
    if (!loadmapfile(machine::argument_path(file).c_str(), &bytes)) {
      std::printf("%s: cannot be read\n", file.c_str());
      status = 1;
      continue;
    }
    clearmap();
    std::vector<MapNote> notes;
    if (!readmap(bytes, &notes)) {
      std::printf("%s: not a map (its first line is not \"KVOR 1.0 MAP\")\n", file.c_str());
      status = 1;
      continue;
    }
    describe(file);
    // Stable, so notes on the same line keep the order in which they were found.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MapNote& a, const MapNote& b) { return a.line < b.line; });
    for (const MapNote& n : round_problems(bytes, basename_of(file))) notes.push_back(n);
    for (const MapNote& n : notes) {
      if (n.line > 0)
        std::printf("  warning: line %d: %s\n", n.line, n.text.c_str());
      else
        std::printf("  warning: %s\n", n.text.c_str());
    }
  }
  std::fflush(stdout);
  return status;
}

bool render_first_frame(const std::string& bytes, const std::string& file, uint32_t seed, int hidden) {
  clearmap();
  if (!readmap(bytes)) return false;
  // Seeded right before the setup, so the same seed lays the mines in the same places.
  srandom15(seed);
  set_round_map(bytes, file);
  uusipeli();
  clear_round_map();
  // The first frame of the round with nobody at the controls, as the game loop draws it.
  world.refresh = Refresh{0, 0, ""};
  // A tank out of energy is out of the frame: neither drawn nor hidden by bushes.
  for (int k = 0; k < 3; ++k)
    if (hidden & (1 << k)) kTanks[k]->energia = 0;
  battle_frame(FrameInput{{0, 0, 0}});
  return true;
}

int render_map(const std::string& file, const std::string& out, uint32_t seed) {
  std::string bytes;
  if (!loadmapfile(machine::argument_path(file).c_str(), &bytes)) {
    std::fprintf(stderr, "kvor: %s cannot be read\n", file.c_str());
    return 1;
  }
  showeverything();
  if (!render_first_frame(bytes, basename_of(file), seed)) {
    std::fprintf(stderr, "kvor: %s is not a map\n", file.c_str());
    return 1;
  }
  // The colours as the faded-in battlefield shows them: the palette in the DAC.
  setpalette(palette);
  // Three bytes per colour: entry i starts at 3 * i, the last at 765.
  uint8_t dac[768];
  for (int i = 0; i < 256; ++i)
    machine::get_palette_entry(uint8_t(i), &dac[3 * i], &dac[3 * i + 1], &dac[3 * i + 2]);
  if (!png_shot::write(machine::argument_path(out), virtscr, dac)) {
    std::fprintf(stderr, "kvor: %s cannot be written\n", out.c_str());
    return 1;
  }
  return 0;
}

std::string cp437_to_utf8(const std::string& text) {
  static const char* const kHigh[128] = {
      "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  //
      "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  //
      "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  //
      "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  //
      "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  //
      "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  //
      "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  //
      "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
  };
  std::string s;
  for (char c : text) {
    // Plain char may be signed, and 0x84 would then be negative and miss the test for high bytes.
    // As unsigned it picks kHigh[4], "ä".
    uint8_t b = uint8_t(c);
    if (b >= 0x80)
      s += kHigh[b - 0x80];
    else if (b < 0x20 || b == 0x7F)
      s += '?';
    else
      s += c;
  }
  return s;
}
