// The wall index: a busy battle run through the plain wall loops and through the index
// gives the same world and the same frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/hits.h"
#include "battle/round_setup.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/random.h"
#include "flow/round_screens.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"
#include "test_support.h"
#include "virtual/virtual.h"

namespace {

constexpr int kFrames = 480;

// Hand-made walls: thin, one pixel, overlapping, nested, crossing, reaching past the
// field's edges, and one entry not in use, which the projectiles' loop stops at and the
// tanks' loop skips.
struct WallCase {
  int16_t x, y, x2, y2;
  uint8_t kaytossa;
};
const WallCase kWalls[] = {
    {0, 25, 319, 27, 1},     {0, 197, 319, 199, 1},   {0, 27, 2, 197, 1},      {317, 27, 319, 197, 1},
    {40, 60, 80, 64, 1},     {100, 40, 100, 120, 1},  {120, 90, 200, 90, 1},   {60, 100, 90, 130, 1},
    {75, 115, 110, 140, 1},  {150, 150, 151, 151, 1}, {220, 50, 220, 50, 1},   {230, 120, 300, 125, 1},
    {260, 100, 265, 180, 1}, {300, 26, 318, 45, 1},   {3, 160, 40, 170, 1},    {170, 60, 190, 80, 1},
    {175, 65, 185, 75, 1},   {-10, 100, 5, 105, 1},   {310, 180, 330, 190, 1}, {7, 31, 16, 40, 0},
    {130, 170, 140, 196, 1}, {200, 150, 200, 151, 1},
};
constexpr int kMapWalls = int(sizeof kWalls / sizeof kWalls[0]) - 4;
constexpr int kUnused = 19;  // the entry above that is not in use

// Keys of the three players: forward, back, left, right, cannon, shoot.
constexpr int16_t kKeys[3][6] = {
    {17, 31, 30, 32, 42, 29}, {72, 80, 75, 77, 54, 28}, {19, 33, 34, 35, 56, 57}};

void makehull(Tank& t, int seed) {
  for (int d = 0; d < 24; ++d) {
    for (int i = 0; i < 400; ++i) {
      int r = i / 20, c = i % 20;
      // A ring that reaches the mask's edge (stored rows and columns 2-17) in odd
      // directions and stops one short in even ones, and a rim outside the mask that is
      // only drawn.
      int edge = d % 2;
      bool ring = r >= 3 - edge && r <= 16 + edge && c >= 3 - edge && c <= 16 + edge &&
                  !(r > 6 && r < 13 && c > 6 && c < 13);
      bool notch = (r + c + d + seed) % 7 == 0;
      bool rim = (r < 2 || r > 17 || c < 2 || c > 17) && (r * 3 + c + d) % 4 == 0;
      t.tank[d][i] = (ring && !notch) || rim ? uint8_t(100 + (d + seed) % 5) : 0;
    }
    for (int i = 0; i < 256; ++i) t.cannon[d][i] = (i % 16 + i / 16 + d) % 4 == 0 ? 0 : uint8_t(50 + d);
  }
}

void maketank(Tank& t, int16_t x, int16_t y, uint8_t ase, int16_t energia) {
  t.x = x;
  t.y = y;
  t.tankDir = int16_t(t.numero * 5 % 24);
  t.canDir = int16_t(t.numero * 7 % 24);
  t.maxammo = 50;
  t.turnspeed = 1;
  t.speed = 1;
  t.shotspeed = 3;
  t.ase = ase;
  t.energia = energia;
  const int16_t* k = kKeys[t.numero - 1];
  t.setkeys(k[0], k[1], k[2], k[3], k[4], k[5]);
  makehull(t, t.numero);
}

// Every slot of every tank in flight, from points spread over the field, in all 24
// directions, at different distances flown, with grenades in slot 0 and steering
// projectiles among player 3's.
void fillslots(int round) {
  Tank* tanks[3] = {&player1, &player2, &player3};
  for (Tank* t : tanks) {
    for (int i = 0; i < MAXAMMO; ++i) {
      Ammus& a = t->ammus[i];
      int16_t sx = int16_t(10 + (i * 37 + t->numero * 53 + round * 11) % 290);
      int16_t sy = int16_t(20 + (i * 23 + t->numero * 17 + round * 7) % 160);
      int16_t type = i == 0 && t != &player3 ? 1 : (t == &player3 && i % 3 == 0 ? 3 : 0);
      a.create(sx, sy, int16_t((i + round) % 24), type, t->numero);
      a.lentomatka = int16_t(type == 1 ? 140 : (i * 29) % 120);
      a.color = uint8_t(255 - i % 4);
    }
  }
}

void setupbattle(uint32_t seed) {
  test::fresh_machine(seed);
  reset_state();
  virseg = segment_of(virtscr);
  taustaseg = segment_of(tausta);
  srandom15(seed);
  Maxammo = 50, Bulletspeed = 3, Maxrange = 1000, Kimmotus = 1, Suicide = 1;
  Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 0;
  Tanktype[0] = 0, Tanktype[1] = 1, Tanktype[2] = 2;

  for (int i = 0; i < 65536; ++i) tausta[i] = uint8_t((i / 2560 + i % 320 / 8) % 2 == 0 ? 7 : 8);
  for (int k = 0; k < int(sizeof kWalls / sizeof kWalls[0]); ++k) {
    const WallCase& c = kWalls[k];
    wall[k].create(c.x, c.y, c.x2, c.y2);
    wall[k].kaytossa = c.kaytossa;
    if (c.kaytossa) wall[k].draw();
  }
  Map.walls = uint8_t(kMapWalls);

  for (int i = 0; i < 400; ++i) bush[i] = i % 3 == 0 ? 0 : uint8_t(20 + i % 5);
  Map.bushes = 5;
  const int16_t bushes[5][2] = {{30, 70}, {140, 100}, {250, 130}, {200, 170}, {296, 176}};
  for (int b = 0; b < 5; ++b) pensas[b] = {bushes[b][0], bushes[b][1], 1};
  Map.mines = MAXMINE;
  for (int i = 0; i < MAXMINE; ++i)
    miina[i] = {int16_t(20 + i * 15), int16_t(45 + (i * 41) % 145), int16_t(1)};

  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  maketank(player1, 22, 42, 0, 400);
  maketank(player2, 150, 96, 1, 300);
  maketank(player3, 303, 182, 3, 40);  // half off the field, against two border walls
  fillslots(0);
}

// The keys held in frame f: each player drives, turns and shoots in its own rhythm.
void holdkeys(int f) {
  key.clear();
  for (int p = 0; p < 3; ++p) {
    const int16_t* k = kKeys[p];
    int phase = (f / (17 + 6 * p) + p) % 4;
    key.set(phase == 3 ? k[1] : k[0], 1);
    if (phase == 1 || phase == 2) key.set(phase == 1 ? k[2] : k[3], 1);
    if ((f / 29 + p) % 3 == 0) key.set(k[4], 1);
    if (f % 5 != 4) key.set(k[5], 1);
  }
}

// The world after a frame: the tanks with their projectiles, the explosion and the mines.
std::string world() {
  std::string s;
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(&player1, sizeof player1);
  put(&player2, sizeof player2);
  put(&player3, sizeof player3);
  put(&explotion, sizeof explotion);
  put(miina, sizeof miina);
  return s;
}

// The scripted events of frame f, before the frame: explosions near walls and outside
// the field, a wall entry put into use and taken back, fresh projectiles and dead tanks.
void events(int f) {
  switch (f) {
    case 0:
      explotion.create(6, 100, 0, 0);
      break;
    case 60:
      explotion.create(100, 60, 1, 0);
      break;
    case 120:
      explotion.create(-3, 60, 2, 0);
      break;
    case 160:
      wall[kUnused].kaytossa = 1;
      break;
    case 200:
      wall[kUnused].kaytossa = 0, wall[8].x2 = 120;
      break;
    case 240:
      player1.energia = player2.energia = player3.energia = 0;
      Suicide = 0;
      fillslots(1);
      explotion.create(160, 150, 0, 0);
      break;
    case 300:
      Map.walls = uint8_t(kMapWalls - 4);
      break;
    case 330:
      explotion.create(316, 198, 1, 0);
      break;
    case 400:
      explotion.create(2, 26, 2, 0);
      break;
    default:
      break;
  }
}

// Runs the battle, calling `seen` after every frame with the frame buffer and the world.
template <typename Seen>
void runbattle(uint32_t seed, Seen seen) {
  setupbattle(seed);
  ::world.refresh = Refresh{0, 0, ""};
  for (int f = 0; f < kFrames; ++f) {
    events(f);
    holdkeys(f);
    Timer += 1;
    battle_frame(keyboard_source().controls());
    seen(f);
  }
}

uint64_t hashof(const std::string& s) {
  return test::hash_bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

struct Frame {
  uint64_t screen;  // the whole 65536-byte frame buffer, off-field writes included
  uint64_t world;
};

std::vector<Frame> battle(bool index) {
  wallindex_on = index;
  std::vector<Frame> frames;
  runbattle(5, [&](int) { frames.push_back({test::hash_bytes(virtscr, sizeof virtscr), hashof(world())}); });
  wallindex_on = true;
  return frames;
}

TEST(WallIndex, TheBattleIsTheSameWithAndWithoutTheIndex) {
  std::vector<Frame> plain = battle(false);
  std::vector<Frame> indexed = battle(true);
  ASSERT_EQ(plain.size(), size_t(kFrames));
  ASSERT_EQ(indexed.size(), size_t(kFrames));
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(indexed[f].world, plain[f].world) << "world after frame " << f;
    ASSERT_EQ(indexed[f].screen, plain[f].screen) << "frame buffer after frame " << f;
  }
  // The same run as recorded with the plain wall loops and pixel-by-pixel drawing,
  // before the index went in: nothing of a frame has changed.
  std::vector<uint64_t> mixed;
  for (const Frame& f : indexed) mixed.push_back(f.screen ^ (f.world * 3));
  uint64_t all =
      test::hash_bytes(reinterpret_cast<const uint8_t*>(mixed.data()), mixed.size() * sizeof(uint64_t));
  EXPECT_EQ(all, 0x90b2438278ee93c9u);
}

// The walls a point test visits, in order: the plain loop over 0 ... walls + 3, stopping
// at the first entry not in use, or the loop through wallloop's set.
std::vector<int> plainwalls(int16_t px, int16_t py) {
  std::vector<int> met;
  for (int k = 0; k <= Map.walls + 3; ++k) {
    if (wall[k].kaytossa == 0) break;
    if (wall[k].contains(px, py)) met.push_back(k);
  }
  return met;
}

std::vector<int> loopwalls(int16_t px, int16_t py) {
  std::vector<int> met;
  uint64_t set = wallloop(px, py);
  for (int k = nextwall(set, -1); k >= 0; k = nextwall(set, k)) {
    if (wall[k].kaytossa == 0) break;
    if (wall[k].contains(px, py)) met.push_back(k);
  }
  return met;
}

// The walls whose edges hold (px, py), in the order of the plain loop and of wallrims' set.
std::vector<int> plainedges(int16_t px, int16_t py) {
  std::vector<int> met;
  for (int k = 0; k <= Map.walls + 3; ++k) {
    if (wall[k].kaytossa == 0) break;
    if (wall[k].contains(px, py) && wall[k].edge(px, py) > 0) met.push_back(k);
  }
  return met;
}

std::vector<int> rimwalls(int16_t px, int16_t py) {
  std::vector<int> met;
  uint64_t set = wallrims(px, py);
  for (int k = nextwall(set, -1); k >= 0; k = nextwall(set, k)) {
    if (wall[k].kaytossa == 0) break;
    if (wall[k].contains(px, py) && wall[k].edge(px, py) > 0) met.push_back(k);
  }
  return met;
}

TEST(WallIndex, EveryPointMeetsTheSameWallsInTheSameOrder) {
  setupbattle(1);
  struct Table {
    const char* what;
    void (*change)();
  };
  const Table tables[] = {
      {"the hand-made walls", [] {}},
      {"with the unused entry in use", [] { wall[kUnused].kaytossa = 1; }},
      {"with fewer map walls", [] { Map.walls = 3; }},
      {"with a wall whose corners are given in the wrong order", [] { wall[5].create(90, 80, 80, 70); }},
      {"with walls one cell inside another and edges on cell borders",
       [] {
         Map.walls = uint8_t(kMapWalls);
         wall[4].create(40, 40, 120, 120);
         wall[5].create(48, 48, 111, 111);
         wall[6].create(47, 47, 112, 112);
         wall[7].create(49, 49, 63, 63);
       }},
      {"with strips crossing in more different ways than the index numbers",
       [] {
         for (int k = 4; k < 24; ++k)
           wall[k].create(int16_t((k - 4) * 16), 25, int16_t((k - 4) * 16 + 15), 199);
         for (int k = 24; k < MAXWALLS; ++k)
           wall[k].create(0, int16_t(25 + (k - 24) * 11), 319, int16_t(25 + (k - 24) * 11 + 10));
         Map.walls = MAXWALLS - 4;
       }},
      {"with every entry in use",
       [] {
         for (int k = 0; k < MAXWALLS; ++k)
           wall[k].create(int16_t(k * 8 - 4), int16_t(k * 5), int16_t(k * 8 + 3), int16_t(k * 5 + 9));
         Map.walls = MAXWALLS - 4;
       }},
  };
  bool numbered = false, unnumbered = false;
  int quiet = 0;
  for (const Table& t : tables) {
    t.change();
    wallindex_open();
    (wallindex_detail::compact ? numbered : unnumbered) = true;
    for (int16_t py = -3; py <= 202; ++py)
      for (int16_t px = -3; px <= 322; ++px) {
        ASSERT_EQ(loopwalls(px, py), plainwalls(px, py)) << t.what << " at (" << px << ", " << py << ")";
        ASSERT_EQ(rimwalls(px, py), plainedges(px, py))
            << t.what << ": edges at (" << px << ", " << py << ")";
        // Quiet: every point within the reach gets an empty set. The square's corners,
        // edges and centre meet every cell it touches.
        for (int reach : {1, 3, 8})
          for (bool rims : {false, true}) {
            if (!walls_quiet(px, py, reach, rims)) continue;
            ++quiet;
            for (int dy : {-reach, 0, reach})
              for (int dx : {-reach, 0, reach}) {
                int16_t qx = int16_t(px + dx), qy = int16_t(py + dy);
                ASSERT_EQ(rims ? wallrims(qx, qy) : wallloop(qx, qy), 0u)
                    << t.what << ": quiet at (" << px << ", " << py << ") within " << reach;
              }
          }
      }
    wallindex_close();
  }
  EXPECT_TRUE(numbered) << "the sets by number";
  EXPECT_TRUE(unnumbered) << "the sets in full";
  EXPECT_GT(quiet, 10000);
  EXPECT_FALSE(walls_quiet(160, 100, 3, true)) << "outside a battle frame nothing is quiet";
}

// Outside a battle frame the index is not trusted, so a wall table changed by hand is
// met at once; a battle frame rebuilds the index when the table has changed.
TEST(WallIndex, IsNeverStale) {
  setupbattle(1);
  player1.energia = player2.energia = player3.energia = 0;
  Player3 = 0, Bulletspeed = 1;
  for (Tank* t : {&player1, &player2, &player3})
    for (Ammus& a : t->ammus) a.lennossa = 0;
  ::world.refresh = Refresh{0, 0, ""};
  battle_frame(keyboard_source().controls());  // builds the index for the table as it stands

  Ammus& a = player1.ammus[0];
  auto fire = [&a](int16_t x, int16_t y) {
    a.create(int16_t(x - 10), int16_t(y - 10), 6, 0, 1);  // flying right
    a.color = 255;
  };
  wall[4].create(150, 180, 160, 185);  // moved by hand to meet the projectile
  fire(149, 182);
  a.move();
  EXPECT_EQ(a.dir, 18) << "a direct call takes the plain loop";
  EXPECT_EQ(a.x, 149);

  wall[4].create(200, 180, 210, 185);
  fire(199, 182);
  battle_frame(keyboard_source().controls());
  EXPECT_EQ(a.dir, 18) << "the frame rebuilt the index for the moved wall";
  EXPECT_EQ(a.x, 199);

  Map.walls = 0;  // the moved wall is no longer one of the loop's
  fire(199, 182);
  battle_frame(keyboard_source().controls());
  EXPECT_EQ(a.dir, 6);
  EXPECT_EQ(a.x, 200);
}

// The tanks' wall test scans only the part of the mask inside a near wall: a step is
// undone exactly where the full scan of the mask finds a solid pixel in some wall in use.
bool fullscan(const Tank& t, int16_t x, int16_t y) {
  const uint8_t* mask = t.tank[t.tankDir];
  for (int k = 0; k <= Map.walls + 3; ++k) {
    if (wall[k].kaytossa == 0) continue;  // skipped, and later entries still count
    for (int c = 2; c <= 17; ++c)
      for (int r = 2; r <= 17; ++r)
        if (mask[r * 20 + c] != 0 && wall[k].contains(int16_t(x + c), int16_t(y + r))) return true;
  }
  return false;
}

TEST(WallIndex, AStepIsUndoneWhereTheWholeMaskTouchesAWall) {
  setupbattle(1);
  const WallCase walls[] = {{100, 100, 112, 106, 1}, {160, 100, 160, 130, 1}, {220, 100, 220, 100, 1}};
  Map.walls = 3;
  wall[4].kaytossa = wall[5].kaytossa = 0;  // not in use, and the wall in entry 6 still counts
  Tank& t = player1;
  for (const WallCase& w : walls) {
    wall[6].create(w.x, w.y, w.x2, w.y2);
    for (int16_t d = 0; d < 24; ++d)
      for (int16_t y = int16_t(w.y - 21); y <= w.y2 + 2; ++y)
        for (int16_t x = int16_t(w.x - 21); x <= w.x2 + 2; ++x) {
          t.x = x, t.y = y, t.tankDir = d, t.moveindex = 0;
          t.movetimer = Timer - 1;
          t.moveForw();
          int16_t sx = x, sy = y, si = 0;
          step(d, sx, sy, si);
          bool undone = t.x == x && t.y == y;
          ASSERT_EQ(undone, fullscan(t, sx, sy)) << "direction " << d << " from (" << x << ", " << y << ")";
        }
  }
}

}  // namespace
