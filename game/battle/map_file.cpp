// The map file reader (maps\*.map into Map, wall[4] onward and pensas) and the writer.
#include "battle/map_file.h"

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
// The header and 500 passes of at most a NAME line and its name: no file gives the
// reader more than this, so reading this much first changes nothing it reads.
constexpr size_t kMostBytesRead = kKeywordLine + kMaxKeywordLines * (kKeywordLine + kNameLine);

// The file as the reader walks it, and what it notes on the way.
struct Reader {
  std::string_view bytes;
  size_t at = 0;
  int line = 1;  // the file's line at `at`
  std::vector<MapNote>* notes;
  bool continued = false;  // the last line read was cut: this one is its rest

  void note(MapNote::Kind kind, int where, std::string text) {
    if (notes) notes->push_back(MapNote{kind, where, std::move(text)});
  }

  // Reads at most `limit` characters of one line, the line end included, as fgets with
  // a buffer of limit + 1 does: the rest of a longer line is read as the next line, so
  // an overlong line never overflows and costs only what the original's fgets cost.
  // At the end of the file the line is empty. Returns the line it began on.
  int readline(char* buf, int limit) {
    int begun = line;
    int n = 0;
    while (n < limit && at < bytes.size()) {
      char c = bytes[at++];
      buf[n++] = c;
      if (c == '\n') {
        line += 1;
        break;
      }
    }
    buf[n] = '\0';
    if (notes && n > 0) {
      bool whole = buf[n - 1] == '\n';
      if (!whole && !at_end())
        note(MapNote::kCut, begun,
             "longer than " + std::to_string(limit) +
                 " characters with its line end: the rest is read as a line of its own");
      else if (!continued && (whole ? !(n >= 2 && buf[n - 2] == '\r') : true))
        lineend(begun);
      continued = !whole && !at_end();
    }
    return begun;
  }

  bool at_end() const { return at >= bytes.size(); }

  // One note for all the lines without CR LF: a file written with other line ends has
  // them on every line.
  int lineend_note = -1;
  int lineends = 0;
  void lineend(int where) {
    if (lineend_note < 0) {
      lineend_note = int(notes->size());
      note(MapNote::kLineEnd, where, "does not end in CR LF");
      return;
    }
    lineends += 1;
    (*notes)[size_t(lineend_note)].text = "does not end in CR LF, nor do " + std::to_string(lineends) +
                                          (lineends == 1 ? " line" : " lines") + " after it";
  }
};

// The reader drops the last two characters, the CR LF, of every name and value line;
// a line shorter than that becomes empty instead of cutting before its start.
void droplineend(char* buf) {
  size_t len = std::strlen(buf);
  buf[len >= 2 ? len - 2 : 0] = '\0';
}

bool matches(const char* line, const char* keyword) {
  return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

// Shown in notes: the line's text in quotes without its line end, other control bytes as '?'.
std::string shown(const char* text) {
  std::string s(1, '\'');
  for (const char* p = text; *p; ++p) {
    if (*p == '\r' || *p == '\n') continue;
    s += uint8_t(*p) < 0x20 ? '?' : *p;
  }
  s += '\'';
  return s;
}

// A value as atoi reads it, noting a line that is not a plain number.
struct Value {
  int v;
  int line;
};

// The value lines share the keyword line's buffer, as the original's did: the tests
// after a matching keyword then see a number, so "WALLS" is not also taken as "WALL".
Value readvalue(Reader& r, char* line) {
  int at = r.readline(line, kValueLine);
  droplineend(line);
  int v = std::atoi(line);
  if (r.notes) {
    const char* p = line;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = *p >= '0' && *p <= '9';
    while (*p >= '0' && *p <= '9') ++p;
    if (!digits || *p != '\0') {
      std::string text = shown(line);
      text += " is no plain number: read as ";
      text += std::to_string(v);
      r.note(MapNote::kNotNumber, at, std::move(text));
    }
  }
  return Value{v, at};
}

// Limits a value to lo ... hi; `shift` is what the reader adds (25 to rows), taken off
// again in the note so that it speaks of the file's own numbers.
int16_t limit(Reader& r, Value value, int shift, int lo, int hi, const char* what) {
  int v = value.v + shift;
  int16_t taken = int16_t(v < lo ? lo : v > hi ? hi : v);
  if (taken != v)
    r.note(MapNote::kLimited, value.line,
           std::string(what) + " " + std::to_string(value.v) + " is out of range " +
               std::to_string(lo - shift) + "-" + std::to_string(hi - shift) + ": taken as " +
               std::to_string(taken - shift));
  return taken;
}

// A count read as an 8-bit unsigned number and limited to `most`.
uint8_t count(Reader& r, Value value, int most, const char* what) {
  uint8_t taken = uint8_t(value.v);
  if (taken > most) taken = uint8_t(most);
  if (taken != value.v)
    r.note(MapNote::kLimited, value.line,
           std::string(what) + " " + std::to_string(value.v) + " is out of range 0-" + std::to_string(most) +
               ": taken as " + std::to_string(taken));
  return taken;
}

// A start point: the tank's top left, kept where its 20 x 20 hull stays on the field.
void readstart(Reader& r, char* line, int16_t& x, int16_t& y, const char* keyword) {
  x = limit(r, readvalue(r, line), 0, 0, 300, (std::string(keyword) + " x").c_str());
  y = limit(r, readvalue(r, line), 25, 25, 179, (std::string(keyword) + " y").c_str());
}


}  // namespace

bool loadmapfile(const char* path, std::string* bytes) {
  std::FILE* f = machine::open_file(path, "rb");
  if (!f) return false;
  bytes->assign(kMostBytesRead, '\0');
  size_t n = std::fread(bytes->data(), 1, kMostBytesRead, f);
  bytes->resize(n);
  std::fclose(f);
  return true;
}

void createmap(const char* path) {
  std::string bytes;
  if (!loadmapfile(path, &bytes)) return;
  readmap(bytes);
}

bool readmap(std::string_view bytes, std::vector<MapNote>* notes) {
  char line[kNameLine + 1];
  {
    // Only a file that is a map gets notes.
    Reader quiet{bytes, 0, 1, nullptr};
    quiet.readline(line, kKeywordLine);
    if (std::strncmp(line, "KVOR 1.0 MAP", 12) != 0) return false;
  }
  Reader r{bytes, 0, 1, notes};
  r.readline(line, kKeywordLine);
  std::snprintf(Map.name, sizeof Map.name, "%s", "Nimet\x94n");

  int w = 0;
  int b = 0;
  int wall_lines[kMapWalls + 1];
  int bush_lines[kMapBushes];
  int laskuri = 0;
  bool ended = false;
  for (;;) {
    if (++laskuri > kMaxKeywordLines) break;
    if (r.at_end()) {
      // The original reads empty lines on to the line limit; nothing comes of them.
      r.note(MapNote::kNoEnd, r.line, "no END line: the file is read to its end");
      ended = true;
      break;
    }
    int at = r.readline(line, kKeywordLine);
    bool taken = false;

    if (matches(line, "END")) {
      ended = true;
      if (!r.at_end()) r.note(MapNote::kIgnored, r.line, "what follows END is not read");
      break;
    }
    if (matches(line, "NAME")) {
      // Read apart from the name, whose array has no room for the terminator after a
      // full-length line; the line buffer keeps "NAME" for the tests that follow.
      char namebuf[kNameLine + 1];
      r.readline(namebuf, kNameLine);
      droplineend(namebuf);
      // At most 39 characters are left after the line end is dropped.
      std::snprintf(Map.name, sizeof Map.name, "%.*s", int(sizeof Map.name - 1), namebuf);
      taken = true;
    }
    if (matches(line, "SURFACE")) {
      Map.surface = count(r, readvalue(r, line), 2, "SURFACE");
      taken = true;
    }
    if (matches(line, "PLAYER1")) {
      readstart(r, line, Map.p1x, Map.p1y, "PLAYER1");
      taken = true;
    }
    if (matches(line, "PLAYER2")) {
      readstart(r, line, Map.p2x, Map.p2y, "PLAYER2");
      taken = true;
    }
    if (matches(line, "PLAYER3")) {
      readstart(r, line, Map.p3x, Map.p3y, "PLAYER3");
      taken = true;
    }
    if (matches(line, "WALLS")) {
      Map.walls = count(r, readvalue(r, line), kMapWalls, "WALLS");
      taken = true;
    }
    // One entry beyond the count can be stored; nothing uses it. Kept as the original did.
    if (matches(line, "WALL")) {
      if (w <= Map.walls) {
        int16_t x1 = limit(r, readvalue(r, line), 0, 0, 319, "WALL x1");
        int16_t y1 = limit(r, readvalue(r, line), 25, 25, 199, "WALL y1");
        int16_t x2 = limit(r, readvalue(r, line), 0, 0, 319, "WALL x2");
        int16_t y2 = limit(r, readvalue(r, line), 25, 25, 199, "WALL y2");
        wall[4 + w].create(x1, y1, x2, y2);
        wall_lines[w] = at;
        w += 1;
      } else {
        r.note(MapNote::kIgnored, at, "WALL beyond the count of WALLS: ignored, its values with it");
      }
      taken = true;
    }
    if (matches(line, "BUSHES")) {
      Map.bushes = count(r, readvalue(r, line), kMapBushes, "BUSHES");
      taken = true;
    }
    if (matches(line, "BUSH")) {
      if (b <= Map.bushes && b < MAXBUSH) {
        pensas[b].x = limit(r, readvalue(r, line), 0, 0, 299, "BUSH x");
        pensas[b].y = limit(r, readvalue(r, line), 25, 25, 199, "BUSH y");
        pensas[b].kaytossa = 1;
        bush_lines[b] = at;
        b += 1;
      } else {
        r.note(MapNote::kIgnored, at, "BUSH beyond the count of BUSHES: ignored, its values with it");
      }
      taken = true;
    }
    if (matches(line, "MINES")) {
      Map.mines = count(r, readvalue(r, line), kMapMines, "MINES");
      taken = true;
    }
    if (!taken) r.note(MapNote::kIgnored, at, shown(line) + " is no keyword: ignored");
  }
  if (!ended)
    r.note(MapNote::kNoEnd, r.line, "no END within 500 lines at keyword position: the rest is not read");

  // The counts as they stand at the end decide which of the stored entries are used.
  for (int i = Map.walls; i < w; ++i)
    r.note(MapNote::kIgnored, wall_lines[i],
           "WALL beyond the " + std::to_string(Map.walls) + " of WALLS: never used");
  if (w < Map.walls)
    r.note(MapNote::kMissing, r.line,
           "WALLS gives " + std::to_string(Map.walls) + " but " + std::to_string(w) +
               " WALL entries were stored");
  for (int i = Map.bushes; i < b; ++i)
    r.note(MapNote::kIgnored, bush_lines[i],
           "BUSH beyond the " + std::to_string(Map.bushes) + " of BUSHES: never used");
  if (b < Map.bushes)
    r.note(MapNote::kMissing, r.line,
           "BUSHES gives " + std::to_string(Map.bushes) + " but " + std::to_string(b) +
               " BUSH entries were stored");
  return true;
}

MapData map_of_world() {
  MapData m{};
  m.head = Map;
  int n = 0;
  for (; n < Map.walls && n < kMapWalls; ++n) {
    if (wall[4 + n].kaytossa != 1) break;
    m.walls[n] = wall[4 + n];
  }
  m.head.walls = uint8_t(n);
  int k = 0;
  for (int b = 0; b < Map.bushes && b < kMapBushes; ++b)
    if (pensas[b].kaytossa != 0) m.bushes[k++] = pensas[b];
  m.head.bushes = uint8_t(k);
  return m;
}

std::string writemap(const MapData& m) {
  std::string s;
  auto put = [&s](const std::string& line) { s += line + "\r\n"; };
  auto num = [&put](int v) { put(std::to_string(v)); };
  put("KVOR 1.0 MAP");
  put("NAME");
  put(std::string(m.head.name, strnlen(m.head.name, sizeof m.head.name)));
  put("SURFACE");
  num(m.head.surface);
  const int16_t start[3][2] = {{m.head.p1x, m.head.p1y}, {m.head.p2x, m.head.p2y}, {m.head.p3x, m.head.p3y}};
  for (int k = 0; k < 3; ++k) {
    put("PLAYER" + std::to_string(k + 1));
    num(start[k][0]);
    num(start[k][1] - 25);
  }
  int walls = m.head.walls > kMapWalls ? kMapWalls : m.head.walls;
  put("WALLS");
  num(walls);
  for (int i = 0; i < walls; ++i) {
    const Wall& e = m.walls[i];
    put("WALL");
    num(e.x);
    num(e.y - 25);
    num(e.x2);
    num(e.y2 - 25);
  }
  int bushes = m.head.bushes > kMapBushes ? kMapBushes : m.head.bushes;
  put("BUSHES");
  num(bushes);
  for (int i = 0; i < bushes; ++i) {
    put("BUSH");
    num(m.bushes[i].x);
    num(m.bushes[i].y - 25);
  }
  put("MINES");
  num(m.head.mines);
  put("END");
  return s;
}
