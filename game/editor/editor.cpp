// The map editor: the battlefield as a round shows it under a tool bar in the status strip.
#include "editor/editor.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "editor/mapcheck.h"
#include "flow/random.h"
#include "machine.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

bool g_open = false;

// The battlefield palette's widget colours, as the round screens use them.
constexpr int kFace = 253, kShadow = 254, kLight = 252, kText = 1;

constexpr int kFieldRow = 25;  // the tool bar is the status strip above it

enum Tool { kMuuri, kSiirra, kPoista, kPensas, kTools };
const char* const kToolNames[kTools] = {"Muuri", "Siirr\x84", "Poista", "Pensas"};

Tank* const kTanks[3] = {&player1, &player2, &player3};

int16_t* startx(MapData& d, int k) { return k == 0 ? &d.head.p1x : k == 1 ? &d.head.p2x : &d.head.p3x; }
int16_t* starty(MapData& d, int k) { return k == 0 ? &d.head.p1y : k == 1 ? &d.head.p2y : &d.head.p3y; }

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// What a drag on the field is doing.
enum Drag { kNone, kNewWall, kMoveWall, kMoveBush, kMoveTank };

struct Editor {
  std::string dir;   // where the file is saved, with its separator
  std::string file;  // the file's name
  MapData doc;
  std::vector<MapData> history;  // every state of the map; doc is history[at]
  size_t at = 0;
  std::string saved;  // the file as opened or last saved
  uint32_t seed = 1;
  int tool = kMuuri;
  std::string message;

  Check tools[kTools];
  SpinLeft minesDn;
  SpinRight minesUp;
  Button reroll;
  SpinLeft groundDn;
  SpinRight groundUp;
  Button testaa, tallenna, poistu;
  InfoBox info;

  Surface view;  // the field as last built, for drawing drags over it

  // The drag in progress.
  Drag drag = kNone;
  int which = 0;        // the wall, bush or tank dragged
  int ax = 0, ay = 0;   // where it began
  int px = 0, py = 0;   // the pointer now
  bool picked = false;  // the field is drawn without what is dragged
};

// The settings that show all of a map while the editor draws it, put back afterwards.
struct ShowAll {
  uint8_t player3 = Player3, usemine = Usemine, usebush = Usebush;
  ShowAll() { Player3 = Usemine = Usebush = 1; }
  ~ShowAll() {
    Player3 = player3;
    Usemine = usemine;
    Usebush = usebush;
  }
};

// ---- The map ---------------------------------------------------------------------

MapData newmap() {
  MapData d{};
  std::snprintf(d.head.name, sizeof d.head.name, "%s", "Uusi kentt\x84");
  d.head.p1x = 20;
  d.head.p1y = 101;
  d.head.p2x = 280;
  d.head.p2y = 101;
  d.head.p3x = 150;
  d.head.p3y = 165;
  return d;
}

// Builds the round on the map as round setup does, for the start point test.
void buildround(const MapData& d, const std::string& file) {
  ShowAll all;
  set_round_map(writemap(d), file);
  uusipeli();
  clear_round_map();
}

// Why the map cannot be taken as it is, or "" when it can: every limit of the editor.
std::string refusal(const MapData& d, const std::string& file) {
  if (d.head.walls > kMapWalls) return "Enint\x84\x84n 35 muuria";
  if (d.head.bushes > kMapBushes) return "Enint\x84\x84n 40 pensasta";
  if (d.head.mines > kMapMines) return "Enint\x84\x84n 20 miinaa";
  for (int i = 0; i < d.head.walls; ++i)
    if (!wall_in_field(d.walls[i])) return "Muurin pit\x84\x84 olla kent\x84ll\x84";
  buildround(d, file);
  for (int k = 0; k < 3; ++k)
    if (start_touches_wall(k)) {
      char txt[64];
      std::snprintf(txt, sizeof txt, "Pelaajan %d tankki osuisi muuriin", k + 1);
      return txt;
    }
  return "";
}

// ---- Drawing ---------------------------------------------------------------------

void say(Editor& e, const std::string& text) {
  e.message = text;
  e.info.txt(text.c_str());
}

void copyfield() {
  std::memcpy(surface_memory(SCREEN) + kFieldRow * 320, virtscr + kFieldRow * 320, 64000 - kFieldRow * 320);
}

// The field as the first frame of a round on the map shows it, into the frame buffer;
// without the tanks of `hidden`.
void buildview(Editor& e, const MapData& d, int hidden = 0) {
  {
    ShowAll all;
    render_first_frame(writemap(d), e.file, e.seed, hidden);
  }
  std::memcpy(e.view, virtscr, sizeof e.view);
}
void buildview(Editor& e) { buildview(e, e.doc); }

// The field without what a drag has picked up, so that it shows only where it goes.
void pickup(Editor& e) {
  MapData d = e.doc;
  if (e.drag == kMoveWall) {
    for (int i = e.which; i + 1 < d.head.walls; ++i) d.walls[i] = d.walls[i + 1];
    d.head.walls = uint8_t(d.head.walls - 1);
  } else if (e.drag == kMoveBush) {
    for (int i = e.which; i + 1 < d.head.bushes; ++i) d.bushes[i] = d.bushes[i + 1];
    d.head.bushes = uint8_t(d.head.bushes - 1);
  }
  buildview(e, d, e.drag == kMoveTank ? 1 << e.which : 0);
}

void drawminesfield(const Editor& e) {
  char txt[8];
  fillrect(172, 2, 185, 11, kLight, VirSeg);
  std::snprintf(txt, sizeof txt, "%d", e.doc.head.mines);
  putstr(&sysfont, 174, 3, txt, kText, VirSeg);
}

void drawgroundfield(const Editor& e) {
  char txt[8];
  fillrect(260, 2, 270, 11, kLight, VirSeg);
  std::snprintf(txt, sizeof txt, "%d", e.doc.head.surface);
  putstr(&sysfont, 263, 3, txt, kText, VirSeg);
}

void setspins(Editor& e) {
  e.minesDn.setenabled(e.doc.head.mines > 0);
  e.minesUp.setenabled(e.doc.head.mines < kMapMines);
  e.groundDn.setenabled(e.doc.head.surface > 0);
  e.groundUp.setenabled(e.doc.head.surface < 2);
}

// The whole screen: the field, then the tool bar over the status strip.
void drawall(Editor& e) {
  std::memcpy(virtscr, e.view, sizeof e.view);
  VirSeg = virseg;
  fillrect(0, 0, 320, 25, kFace, virseg);
  line(0, 24, 319, 24, kShadow, virseg);
  line(0, 0, 319, 0, kLight, virseg);
  line(0, 12, 319, 12, kShadow, virseg);
  line(0, 13, 319, 13, kLight, virseg);
  for (Check& c : e.tools) c.piirra();
  putstr(&sysfont, 150, 3, "Miinat", kText, virseg);
  drawminesfield(e);
  setspins(e);
  e.minesDn.piirra();
  e.minesUp.piirra();
  e.reroll.piirra();
  putstr(&sysfont, 234, 3, "Maasto", kText, virseg);
  drawgroundfield(e);
  e.groundDn.piirra();
  e.groundUp.piirra();
  e.testaa.piirra();
  e.tallenna.piirra();
  e.poistu.piirra();
  e.info.piirra();
  e.info.prevtxt[0] = '\0';
  e.info.prevlen = 0;
  e.info.txt(e.message.c_str());
  mouseoff();
  draw(virseg);
  mouseon();
  VirSeg = SCREEN;
}

void create(Editor& e) {
  for (int t = 0; t < kTools; ++t) {
    static const int x[kTools] = {3, 37, 72, 108};
    e.tools[t].muodosta(x[t], 2, t == e.tool, kToolNames[t]);
    e.tools[t].options(kFace, kShadow, kText, 150);
  }
  e.minesDn.muodosta(187, 2);
  e.minesUp.muodosta(197, 2);
  e.groundDn.muodosta(272, 2);
  e.groundUp.muodosta(282, 2);
  for (auto* s : {&e.minesDn, &e.groundDn}) s->options(kFace, kShadow, kText, 100);
  for (auto* s : {&e.minesUp, &e.groundUp}) s->options(kFace, kShadow, kText, 100);
  e.reroll.muodosta(208, 1, 229, 11, "Arvo");
  e.testaa.muodosta(3, 14, 31, 23, "Testaa");
  e.tallenna.muodosta(34, 14, 67, 23, "Tallenna");
  e.poistu.muodosta(70, 14, 97, 23, "Poistu");
  for (Button* b : {&e.reroll, &e.testaa, &e.tallenna, &e.poistu}) b->options(kFace, kShadow, kText, 150);
  e.info.muodosta(101, 13, 316, 24, 0);
  e.info.options(kFace, kShadow, kText);
}

// ---- Editing ---------------------------------------------------------------------

// Takes a new state of the map when every limit allows it; otherwise says why not.
bool commit(Editor& e, const MapData& d, const std::string& done) {
  std::string why = refusal(d, e.file);
  if (!why.empty()) {
    say(e, why);
    return false;
  }
  e.history.resize(e.at + 1);
  e.history.push_back(d);
  e.at += 1;
  e.doc = d;
  buildview(e);
  copyfield();
  say(e, done);
  return true;
}

void step_history(Editor& e, int by) {
  if ((by < 0 && e.at == 0) || (by > 0 && e.at + 1 >= e.history.size())) {
    say(e, by < 0 ? "Ei kumottavaa" : "Ei uudelleen teht\x84v\x84\x84");
    return;
  }
  e.at = size_t(int(e.at) + by);
  e.doc = e.history[e.at];
  buildview(e);
  drawall(e);
  say(e, by < 0 ? "Kumottu" : "Tehty uudelleen");
}

int tank_at(MapData& d, int x, int y) {
  for (int k = 2; k >= 0; --k)
    if (x >= *startx(d, k) && x < *startx(d, k) + 20 && y > *starty(d, k) && y <= *starty(d, k) + 20)
      return k;
  return -1;
}

int bush_at(const MapData& d, int x, int y) {
  for (int b = d.head.bushes - 1; b >= 0; --b)
    if (x >= d.bushes[b].x && x < d.bushes[b].x + 20 && y > d.bushes[b].y && y <= d.bushes[b].y + 20)
      return b;
  return -1;
}

int wall_at(const MapData& d, int x, int y) {
  for (int w = d.head.walls - 1; w >= 0; --w)
    if (d.walls[w].contains(int16_t(x), int16_t(y))) return w;
  return -1;
}

std::string counted(const char* what, int n, int most) {
  char txt[64];
  std::snprintf(txt, sizeof txt, "%s (%d/%d)", what, n, most);
  return txt;
}

// The rectangle of a wall drawn from (ax, ay) to (px, py), corners in order.
Wall spanned(int ax, int ay, int px, int py) {
  Wall w{};
  w.create(int16_t(ax < px ? ax : px), int16_t(ay < py ? ay : py), int16_t(ax < px ? px : ax),
           int16_t(ay < py ? py : ay));
  return w;
}

// Where the dragged wall, bush or tank would go with the pointer at (px, py): kept on the
// field as the reader keeps it; `held` tells when the field's edge stopped it.
void dragged(const Editor& e, int* x, int* y, bool* held) {
  int dx = e.px - e.ax, dy = e.py - e.ay;
  int x0 = 0, y0 = 0, w = 0, h = 0, ymost = 199;
  if (e.drag == kMoveWall) {
    const Wall& m = e.doc.walls[e.which];
    x0 = m.x, y0 = m.y, w = m.x2 - m.x, h = m.y2 - m.y;
  } else if (e.drag == kMoveBush) {
    x0 = e.doc.bushes[e.which].x, y0 = e.doc.bushes[e.which].y, w = 20, h = 0, ymost = 179;
  } else {
    MapData d = e.doc;
    x0 = *startx(d, e.which), y0 = *starty(d, e.which), w = 20, h = 0, ymost = 179;
  }
  int xmost = e.drag == kMoveWall ? 319 - w : e.drag == kMoveBush ? 299 : 300;
  *x = clampi(x0 + dx, 0, xmost);
  *y = clampi(y0 + dy, kFieldRow, ymost - h);
  *held = *x != x0 + dx || *y != y0 + dy;
}

void drawdrag(Editor& e) {
  if (e.drag != kNewWall && !e.picked) {
    pickup(e);
    e.picked = true;
  }
  std::memcpy(virtscr + kFieldRow * 320, e.view + kFieldRow * 320, 64000 - kFieldRow * 320);
  if (e.drag == kNewWall) {
    Wall w = spanned(e.ax, e.ay, e.px, e.py);
    rect(w.x, w.y, w.x2, w.y2, kLight, virseg);
  } else {
    int x, y;
    bool held;
    dragged(e, &x, &y, &held);
    if (e.drag == kMoveWall) {
      const Wall& m = e.doc.walls[e.which];
      rect(x, y, x + m.x2 - m.x, y + m.y2 - m.y, kLight, virseg);
    } else if (e.drag == kMoveBush) {
      drawsprite(x, y, 20, 20, bush, 0, virseg);
    } else {
      drawsprite(x, y, 20, 20, kTanks[e.which]->tank[0], 0, virseg);
      drawsprite(x + 2, y + 2, 16, 16, kTanks[e.which]->cannon[0], 0, virseg);
    }
    if (held) say(e, "Kent\x84n reuna pys\x84ytt\x84\x84");
  }
  copyfield();
}

// A press on the field: what it starts depends on the tool and on what lies there.
void press(Editor& e, int x, int y) {
  e.ax = e.px = x;
  e.ay = e.py = y;
  e.drag = kNone;
  e.picked = false;
  MapData d = e.doc;
  int k = tank_at(d, x, y);
  if (e.tool == kPoista) {
    int b = bush_at(d, x, y);
    int w = wall_at(d, x, y);
    if (b >= 0) {
      for (int i = b; i + 1 < d.head.bushes; ++i) d.bushes[i] = d.bushes[i + 1];
      d.head.bushes = uint8_t(d.head.bushes - 1);
      commit(e, d, counted("Pensas poistettu", d.head.bushes, kMapBushes));
    } else if (w >= 0) {
      for (int i = w; i + 1 < d.head.walls; ++i) d.walls[i] = d.walls[i + 1];
      d.head.walls = uint8_t(d.head.walls - 1);
      commit(e, d, counted("Muuri poistettu", d.head.walls, kMapWalls));
    } else if (k >= 0) {
      say(e, "Tankkia ei voi poistaa");
    }
    return;
  }
  if (k >= 0 && e.tool != kPensas) {
    e.drag = kMoveTank;
    e.which = k;
    return;
  }
  if (e.tool == kPensas) {
    int b = bush_at(d, x, y);
    if (b >= 0) {
      for (int i = b; i + 1 < d.head.bushes; ++i) d.bushes[i] = d.bushes[i + 1];
      d.head.bushes = uint8_t(d.head.bushes - 1);
      commit(e, d, counted("Pensas poistettu", d.head.bushes, kMapBushes));
      return;
    }
    if (d.head.bushes >= kMapBushes) {
      say(e, "Enint\x84\x84n 40 pensasta");
      return;
    }
    Pensas& p = d.bushes[d.head.bushes];
    p.x = int16_t(clampi(x - 10, 0, 299));
    p.y = int16_t(clampi(y - 11, kFieldRow, 179));
    p.kaytossa = 1;
    d.head.bushes = uint8_t(d.head.bushes + 1);
    commit(e, d, counted("Pensas lis\x84tty", d.head.bushes, kMapBushes));
    return;
  }
  if (e.tool == kSiirra) {
    int b = bush_at(d, x, y);
    int w = wall_at(d, x, y);
    if (b >= 0) {
      e.drag = kMoveBush;
      e.which = b;
    } else if (w >= 0) {
      e.drag = kMoveWall;
      e.which = w;
    }
    return;
  }
  if (d.head.walls >= kMapWalls) {
    say(e, "Enint\x84\x84n 35 muuria");
    return;
  }
  e.drag = kNewWall;
}

// The field as built, without the drag drawn over it.
void undrag(Editor& e) {
  if (e.picked) buildview(e);
  e.picked = false;
  std::memcpy(virtscr + kFieldRow * 320, e.view + kFieldRow * 320, 64000 - kFieldRow * 320);
  copyfield();
}

void release(Editor& e) {
  Drag drag = e.drag;
  MapData d = e.doc;
  if (drag == kNewWall) {
    e.drag = kNone;
    Wall w = spanned(e.ax, e.ay, e.px, e.py);
    if (w.x2 - w.x < 1 || w.y2 - w.y < 1) {
      undrag(e);
      say(e, "Muuri on liian pieni: ved\x84 suorakaide");
      return;
    }
    d.walls[d.head.walls] = w;
    d.head.walls = uint8_t(d.head.walls + 1);
    if (!commit(e, d, counted("Muuri lis\x84tty", d.head.walls, kMapWalls))) undrag(e);
    return;
  }
  if (drag == kNone) return;
  int x, y;
  bool held;
  dragged(e, &x, &y, &held);
  e.drag = kNone;
  if (e.px == e.ax && e.py == e.ay) {
    undrag(e);
    return;
  }
  std::string done;
  if (drag == kMoveWall) {
    Wall& m = d.walls[e.which];
    m.create(int16_t(x), int16_t(y), int16_t(x + m.x2 - m.x), int16_t(y + m.y2 - m.y));
    done = "Muuri siirretty";
  } else if (drag == kMoveBush) {
    d.bushes[e.which].x = int16_t(x);
    d.bushes[e.which].y = int16_t(y);
    done = "Pensas siirretty";
  } else {
    *startx(d, e.which) = int16_t(x);
    *starty(d, e.which) = int16_t(y);
    char txt[64];
    std::snprintf(txt, sizeof txt, "Pelaajan %d aloituspaikka siirretty", e.which + 1);
    done = txt;
  }
  if (!commit(e, d, done)) undrag(e);
}

// ---- Files -----------------------------------------------------------------------

bool save(Editor& e) {
  if (!mapfile_name_ok(e.file)) {
    say(e, "Tiedostonimeksi 1-8 merkki\x84 a-z, 0-9 tai _ ja .map");
    return false;
  }
  std::string bytes = writemap(e.doc);
  std::string path = e.dir + e.file;
  std::FILE* f = machine::open_file(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    say(e, "Tallennus ep\x84onnistui: " + e.file);
    return false;
  }
  e.saved = bytes;
  say(e, "Tallennettu: " + e.file);
  return true;
}

bool unsaved(const Editor& e) { return writemap(e.doc) != e.saved; }

void waitrelease() {
  while (mousebutton() != 0) {
  }
  while (key[1] != 0 || key[0x1C] != 0) {
  }
}

// A dialog panel in the tool bar's colours, drawn straight on the screen.
void panel(Form& f, int x1, int y1, int x2, int y2) {
  f.muodosta(x1, y1, x2, y2);
  f.options(kFace, kShadow, 2);
  f.piirra();
}

// The save dialog: the map's name and the file's name in text boxes. True when saved.
bool savedialog(Editor& e) {
  mouseoff();
  VirSeg = SCREEN;
  Form f;
  panel(f, 60, 60, 260, 124);
  putstr(&sysfont, 68, 65, "Tallenna kentt\x84", kText, SCREEN);
  putstr(&sysfont, 68, 79, "Nimi", kText, SCREEN);
  putstr(&sysfont, 68, 93, "Tiedosto", kText, SCREEN);
  TextBox name, file;
  name.muodosta(104, 78, 252, e.doc.head.name);
  file.muodosta(104, 92, 180, e.file.c_str());
  name.maxchar = 39;
  file.maxchar = 12;
  Button ok, cancel;
  ok.muodosta(104, 106, 150, 117, "Tallenna");
  cancel.muodosta(156, 106, 200, 117, "Peruuta");
  for (TextBox* t : {&name, &file}) {
    t->options(kLight, kShadow, kText, 75);
    t->piirra();
  }
  for (Button* b : {&ok, &cancel}) {
    b->options(kFace, kShadow, kText, 150);
    b->piirra();
  }
  mouseon();
  waitrelease();
  bool saved = false;
  for (;;) {
    if (key[1] != 0 || cancel.click()) break;
    if (name.click()) {
      name.inputtext();
      waitrelease();
    }
    if (file.click()) {
      file.inputtext();
      waitrelease();
    }
    if (ok.click()) {
      MapData d = e.doc;
      // Only what the name line can carry: printable bytes.
      int n = 0;
      for (const unsigned char* p = name.teksti; *p && n < 39; ++p)
        if (*p >= 0x20) d.head.name[n++] = char(*p);
      d.head.name[n] = '\0';
      std::string before = e.file;
      e.file = reinterpret_cast<const char*>(file.teksti);
      if (std::strcmp(d.head.name, e.doc.head.name) != 0) commit(e, d, "Nimi muutettu");
      saved = save(e);
      if (!saved) e.file = before;
      break;
    }
  }
  waitrelease();
  mouseoff();
  drawall(e);
  return saved;
}

// Leaving with unsaved changes: 1 save and leave, 0 leave without, -1 stay.
int askleave(Editor& e) {
  mouseoff();
  VirSeg = SCREEN;
  Form f;
  panel(f, 70, 80, 250, 120);
  putstr(&sysfont, 78, 86, "Kent\x84ss\x84 on tallentamattomia muutoksia.", kText, SCREEN);
  Button yes, no, cancel;
  yes.muodosta(78, 102, 124, 113, "Tallenna");
  no.muodosta(130, 102, 190, 113, "\x8El\x84 tallenna");
  cancel.muodosta(196, 102, 242, 113, "Peruuta");
  for (Button* b : {&yes, &no, &cancel}) {
    b->options(kFace, kShadow, kText, 150);
    b->piirra();
  }
  mouseon();
  waitrelease();
  int answer = -1;
  for (;;) {
    if (key[1] != 0 || cancel.click()) break;
    if (yes.click()) {
      answer = 1;
      break;
    }
    if (no.click()) {
      answer = 0;
      break;
    }
  }
  waitrelease();
  mouseoff();
  drawall(e);
  return answer;
}

// Plays the map as it stands with the settings as they are, then back to the editor.
void testplay(Editor& e) {
  mouseoff();
  set_round_map(writemap(e.doc), e.file);
  player1.voitot = player2.voitot = player3.voitot = 0;
  // The first round's mines lie where the editor showed them.
  srandom15(e.seed);
  fadeout(0);
  uusipeli();
  peli();
  clear_round_map();
  buildview(e);
  waitrelease();
  e.message = "Takaisin editorissa";
  drawall(e);
  fadein(palette, 0);
}

void open(Editor& e, const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  e.dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  e.file = slash == std::string::npos ? path : path.substr(slash + 1);
  Map.walls = Map.bushes = Map.mines = 0;
  for (int w = 4; w < MAXWALLS; ++w) wall[w].kaytossa = 0;
  for (Pensas& p : pensas) p.kaytossa = 0;
  std::string bytes;
  if (!loadmapfile(path.c_str(), &bytes)) {
    // A new file: nothing to lose until it is changed.
    e.doc = newmap();
    e.saved = writemap(e.doc);
    e.message = "Uusi kentt\x84: " + e.file;
  } else if (!readmap(bytes)) {
    // Saving would overwrite what is there: it counts as a change.
    e.doc = newmap();
    e.saved = bytes;
    e.message = "Ei kentt\x84tiedosto, aloitetaan uusi: " + e.file;
  } else {
    e.doc = map_of_world();
    e.saved = writemap(e.doc);
    e.message = std::string(e.doc.head.name) + " (" + e.file + ")";
  }
  e.history = {e.doc};
  e.at = 0;
}

}  // namespace

bool editor_open() { return g_open; }

void kenttaeditori(const std::string& path) {
  // The editor builds its rounds in the world and the background; a battle that was
  // going on (the settings screen opened with F2) finds both again as it left them.
  struct Guard {
    Guard() {
      g_open = true;
      kept = world;
      std::memcpy(keptbg, tausta, sizeof keptbg);
    }
    ~Guard() {
      world = kept;
      std::memcpy(tausta, keptbg, sizeof keptbg);
      g_open = false;
    }
    World kept;
    Surface keptbg;
  };
  std::unique_ptr<Guard> guard(new Guard);
  static Editor e;
  e = Editor{};
  e.seed = machine::random_seed();
  open(e, path);
  VALKOINEN = kLight;
  create(e);
  fadeout(0);
  buildview(e);
  drawall(e);
  fadein(palette, 0);
  mouseon();

  int button = 0;
  bool undo_held = false, redo_held = false;
  for (;;) {
    if (e.poistu.click() || key[1] != 0) {
      waitrelease();
      if (!unsaved(e)) break;
      int answer = askleave(e);
      if (answer == 0) break;
      if (answer == 1 && savedialog(e)) break;
      continue;
    }
    for (int t = 0; t < kTools; ++t)
      if (e.tools[t].click()) {
        for (Check& c : e.tools) c.setvalue(0);
        e.tools[t].setvalue(1);
        e.tool = t;
      }
    if (e.minesDn.click() && e.doc.head.mines > 0) {
      MapData d = e.doc;
      d.head.mines = uint8_t(d.head.mines - 1);
      commit(e, d, counted("Miinoja", d.head.mines, kMapMines));
      setspins(e);
      drawminesfield(e);
    }
    if (e.minesUp.click() && e.doc.head.mines < kMapMines) {
      MapData d = e.doc;
      d.head.mines = uint8_t(d.head.mines + 1);
      commit(e, d,
             d.head.mines == kMapMines ? std::string("Enint\x84\x84n 20 miinaa")
                                       : counted("Miinoja", d.head.mines, kMapMines));
      setspins(e);
      drawminesfield(e);
    }
    if (e.reroll.click()) {
      e.seed = e.seed * 1103515245u + 12345u;
      buildview(e);
      copyfield();
      say(e, "Miinat arvottu uudelleen");
    }
    if (e.groundDn.click() && e.doc.head.surface > 0) {
      MapData d = e.doc;
      d.head.surface = uint8_t(d.head.surface - 1);
      commit(e, d, "Maasto vaihdettu");
      setspins(e);
      drawgroundfield(e);
    }
    if (e.groundUp.click() && e.doc.head.surface < 2) {
      MapData d = e.doc;
      d.head.surface = uint8_t(d.head.surface + 1);
      commit(e, d, "Maasto vaihdettu");
      setspins(e);
      drawgroundfield(e);
    }
    if (e.testaa.click()) testplay(e);
    if (e.tallenna.click()) savedialog(e);

    bool ctrl = key[0x1D] != 0;
    bool z = ctrl && key[0x2C] != 0, y = ctrl && key[0x15] != 0;
    if (z && !undo_held) step_history(e, -1);
    if (y && !redo_held) step_history(e, +1);
    undo_held = z;
    redo_held = y;

    int mx = mousex(), my = mousey();
    int now = mousebutton() & 1;
    if (now && !button && my >= kFieldRow) {
      press(e, mx, my);
    } else if (now && e.drag != kNone) {
      int px = mx, py = my < kFieldRow ? kFieldRow : my;
      if (px != e.px || py != e.py) {
        e.px = px;
        e.py = py;
        drawdrag(e);
      }
    } else if (!now && button && e.drag != kNone) {
      release(e);
    }
    button = now;
  }
  mouseoff();
  fadeout(0);
}
