// The map file reader: maps\*.map into Map, wall[4] onward and pensas.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine.h"
#include "state.h"

namespace {

// Line limits, line end included, as the file format gives them.
constexpr int kKeywordLine = 14;
constexpr int kValueLine = 5;
constexpr int kNameLine = 41;
constexpr int kMaxKeywordLines = 500;

// Reads at most `limit` characters of one line, the line end included, as fgets with
// a buffer of limit + 1 does: the rest of a longer line is read as the next line, so
// an overlong line never overflows and costs only what the original's fgets cost.
// At the end of the file the line is empty.
void readline(char* buf, int limit, std::FILE* f) {
  int n = 0;
  while (n < limit) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    buf[n++] = char(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
}

// The reader drops the last two characters, the CR LF, of every name and value line;
// a line shorter than that becomes empty instead of cutting before its start.
void droplineend(char* buf) {
  size_t len = std::strlen(buf);
  buf[len >= 2 ? len - 2 : 0] = '\0';
}

bool matches(const char* line, const char* keyword) {
  return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

int16_t limit(int v, int lo, int hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

// The value lines share the keyword line's buffer, as the original's did: the tests
// after a matching keyword then see a number, so "WALLS" is not also taken as "WALL".
int readvalue(char* line, std::FILE* f) {
  readline(line, kValueLine, f);
  droplineend(line);
  return std::atoi(line);
}

// A start point: the tank's top left, kept where its 20 x 20 hull stays on the field.
void readstart(char* line, std::FILE* f, int16_t& px, int16_t& py) {
  px = limit(readvalue(line, f), 0, 300);
  py = limit(readvalue(line, f) + 25, 25, 179);
}

}  // namespace

void createmap(const char* path) {
  std::FILE* f = machine::open_file(path, "rb");
  if (!f) return;

  char line[kNameLine + 1];
  readline(line, kKeywordLine, f);
  if (std::strncmp(line, "KVOR 1.0 MAP", 12) != 0) {
    std::fclose(f);
    return;
  }
  std::snprintf(Map.name, sizeof Map.name, "%s", "Nimet\x94n");

  int w = 0;
  int b = 0;
  int laskuri = 0;
  for (;;) {
    if (++laskuri > kMaxKeywordLines) break;
    readline(line, kKeywordLine, f);

    if (matches(line, "END")) break;
    if (matches(line, "NAME")) {
      // Read apart from the name, whose array has no room for the terminator after a
      // full-length line; the line buffer keeps "NAME" for the tests that follow.
      char namebuf[kNameLine + 1];
      readline(namebuf, kNameLine, f);
      droplineend(namebuf);
      // At most 39 characters are left after the line end is dropped.
      std::snprintf(Map.name, sizeof Map.name, "%.*s", int(sizeof Map.name - 1), namebuf);
    }
    if (matches(line, "SURFACE")) {
      Map.surface = uint8_t(readvalue(line, f));
      if (Map.surface > 2) Map.surface = 2;
    }
    if (matches(line, "PLAYER1")) readstart(line, f, Map.p1x, Map.p1y);
    if (matches(line, "PLAYER2")) readstart(line, f, Map.p2x, Map.p2y);
    if (matches(line, "PLAYER3")) readstart(line, f, Map.p3x, Map.p3y);
    if (matches(line, "WALLS")) {
      Map.walls = uint8_t(readvalue(line, f));
      if (Map.walls > 35) Map.walls = 35;
    }
    // One entry beyond the count can be stored; nothing uses it. Kept as the original did.
    if (matches(line, "WALL") && w <= Map.walls) {
      int16_t x1 = limit(readvalue(line, f), 0, 319);
      int16_t y1 = limit(readvalue(line, f) + 25, 25, 199);
      int16_t x2 = limit(readvalue(line, f), 0, 319);
      int16_t y2 = limit(readvalue(line, f) + 25, 25, 199);
      wall[4 + w].create(x1, y1, x2, y2);
      w += 1;
    }
    if (matches(line, "BUSHES")) {
      Map.bushes = uint8_t(readvalue(line, f));
      if (Map.bushes > 40) Map.bushes = 40;
    }
    if (matches(line, "BUSH") && b <= Map.bushes && b < MAXBUSH) {
      pensas[b].x = limit(readvalue(line, f), 0, 299);
      pensas[b].y = limit(readvalue(line, f) + 25, 25, 199);
      pensas[b].kaytossa = 1;
      b += 1;
    }
    if (matches(line, "MINES")) {
      Map.mines = uint8_t(readvalue(line, f));
      if (Map.mines > 20) Map.mines = 20;
    }
  }
  std::fclose(f);
}
