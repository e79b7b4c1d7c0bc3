// Round setup: the map choice, the background, the tanks, the projectiles and the mines.
#include "battle/round_setup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "flow/random.h"
#include "machine.h"
#include "state.h"
#include "virtual/virtual.h"

namespace {

// Attempts to place one mine before it is left out of the round. Bounded, so a map
// whose walls leave no free place cannot hang round setup; the original kept trying.
constexpr int kMineAttempts = 10000;

// Status-line pictures: x of the hull picture, y is 3 for all.
constexpr int16_t kStatusPictureX[3] = {5, 112, 219};

Tank* const kTanks[3] = {&player1, &player2, &player3};

// The map that set_round_map gave, read instead of a chosen file.
struct RoundMap {
  bool set = false;
  std::string bytes;
  std::string file;
};
RoundMap& round_map() {
  static RoundMap m;
  return m;
}

// Chooses the round's map file and reads it.
void choosemap() {
  if (round_map().set) {
    std::snprintf(mapfile, sizeof mapfile, "%s", round_map().file.c_str());
    readmap(round_map().bytes);
    return;
  }
  int16_t f = Randommap == 1 ? random(MAPS) : int16_t(Selectedmap);
  std::string name = nth_mapfile(f);
  if (name.empty()) {
    // No map file: the round is set up as after a failed read, border walls only.
    mapfile[0] = '\0';
    return;
  }
  // mapfile holds a DOS 8.3 name; a longer name is cut to fit, the file is still opened
  // by its real name.
  std::snprintf(mapfile, sizeof mapfile, "%s", name.c_str());
  char file[5 + 256];
  std::snprintf(file, sizeof file, "maps\\%s", name.c_str());
  createmap(file);
}

// True when a mine at (mx, my) meets a wall entry, in use or not, as the original tested.
bool onwall(int16_t mx, int16_t my) {
  for (int w = 0; w <= Map.walls + 3; ++w) {
    const Wall& e = wall[w];
    if (mx + 2 >= e.x && mx < e.x2 && my + 3 >= e.y && my < e.y2) return true;
  }
  return false;
}

void placemines() {
  for (int i = 0; i < Map.mines; ++i) {
    Miina& m = miina[i];
    int attempts = 0;
    int16_t uudestaan;
    do {
      m.x = int16_t(random(310) + 5);
      m.y = int16_t(random(165) + 30);
      m.kaytossa = 1;
      uudestaan = onwall(m.x, m.y) ? 1 : 0;
    } while (uudestaan == 1 && ++attempts < kMineAttempts);
    // No free place found: the mine stays out of this round.
    if (uudestaan == 1) m.kaytossa = 0;
  }
}

}  // namespace

void set_round_map(const std::string& bytes, const std::string& file) {
  round_map().set = true;
  round_map().bytes = bytes;
  round_map().file = file;
}

void clear_round_map() { round_map() = RoundMap{}; }

std::string nth_mapfile(int16_t index) {
  std::vector<std::string> found = machine::find_files("maps\\*.map");
  if (found.empty()) return "";
  size_t n = 0;
  for (int16_t c = 0; c < index; ++c)
    if (n + 1 < found.size()) ++n;
  return found[n];
}

void drawtausta() {
  loadraw("gfx\\tausta.gfx", tausta, long(Map.surface) * 64000, 64000);

  for (int k = 0; k < 3; ++k) {
    if (k == 2 && Player3 != 1) continue;
    const Tank& t = *kTanks[k];
    int16_t x = kStatusPictureX[k];
    drawsprite(x, 3, 20, 20, t.tank[0], 0, taustaseg);
    drawsprite(x + 2, 5, 16, 16, t.cannon[0], 0, taustaseg);
  }

  for (int w = 0; w < Map.walls + 4; ++w) {
    if (wall[w].kaytossa != 1) break;
    wall[w].draw();
  }

  if (Usebush == 1)
    for (int b = 0; b < Map.bushes; ++b)
      if (pensas[b].kaytossa != 0) drawsprite(pensas[b].x, pensas[b].y, 20, 20, bush, 0, taustaseg);
}

void uusipeli() {
  Map.walls = 0;
  Map.bushes = 0;
  Map.mines = 0;
  for (int w = 4; w < MAXWALLS; ++w) wall[w].kaytossa = 0;
  for (Pensas& p : pensas) p.kaytossa = 0;
  for (Miina& m : miina) m.kaytossa = 0;

  choosemap();

  loadpalette("kvor.pal", palette);

  // Created once at the status line, as the original did, and again below at the start.
  for (int k = 0; k < 3; ++k) kTanks[k]->create(kStatusPictureX[k], 3, Tanktype[k]);

  wall[0].create(0, 25, 319, 27);
  wall[1].create(0, 197, 319, 199);
  wall[2].create(0, 27, 2, 197);
  wall[3].create(317, 27, 319, 197);

  const int16_t startx[3] = {Map.p1x, Map.p2x, Map.p3x};
  const int16_t starty[3] = {Map.p1y, Map.p2y, Map.p3y};
  for (int k = 0; k < 3; ++k) {
    Tank& t = *kTanks[k];
    t.energia = Energia[k];
    t.ase = Weapon[k];  // before create, which reads it
    t.osumat = 0;
    t.laukaukset = 0;
    t.create(startx[k], starty[k], Tanktype[k]);
  }

  loadraw("gfx\\objektit.gfx", bush, 0, 400);
  drawtausta();

  Timer = 1;

  for (int i = 0; i < MAXAMMO; ++i) {
    player1.ammus[i].lennossa = 0;
    player2.ammus[i].lennossa = 0;
    player3.ammus[i].lennossa = 0;
  }

  placemines();
}
