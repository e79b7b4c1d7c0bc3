// Long busy battles on shipped maps, frame by frame: the world and the whole frame buffer
// after every frame hash to what the plain pixel-by-pixel code gave when they were pinned
// (every weapon, rebounds on and off, mines, bushes, explosions, hits, deaths and the
// status line in the game's font), so no speed-up may change a single byte of either.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/controls.h"
#include "battle/frame_loop.h"
#include "battle/round_setup.h"
#include "flow/random.h"
#include "game_support.h"
#include "machine.h"
#include "state.h"
#include "virtobj/virtobj.h"
#include "virtual/virtual.h"

namespace {

constexpr int kFrames = 1500;

// Every slot of every tank in flight from points spread over the field, in all 24
// directions, some through walls and some at the tanks.
void fillslots(int round) {
  Tank* tanks[3] = {&player1, &player2, &player3};
  for (Tank* t : tanks)
    for (int i = 0; i < MAXAMMO; ++i) {
      Ammus& a = t->ammus[i];
      int16_t x = int16_t((i * 37 + t->numero * 53 + round * 11) % 300);
      int16_t y = int16_t(15 + (i * 23 + t->numero * 17 + round * 7) % 170);
      int16_t type = i == 0 ? 1 : int16_t((i + round) % 4);
      a.create(x, y, int16_t((i * 5 + round) % 24), type, t->numero);
      a.lentomatka = int16_t(type == 1 ? 130 + i % 20 : (i * 29 + round) % 400);
      a.color = uint8_t(240 + i % 16);
    }
}

// Frame f's events before the frame: weapons change, slots fill, explosions start in
// the open and by the walls, rebounds go off and on, tanks are brought low and die.
void events(int f) {
  Tank* tanks[3] = {&player1, &player2, &player3};
  if (f % 300 == 0)
    for (int k = 0; k < 3; ++k) tanks[k]->ase = uint8_t((k + f / 300) % 4);  // all four weapons
  if (f % 250 == 40) fillslots(f / 250);
  switch (f) {
    case 90:
      explotion.create(160, 110, 0, 0);
      break;
    case 400:
      Kimmotus = 0;
      break;
    case 520:
      Kimmotus = 1, Suicide = 0;
      break;
    case 700:
      player2.energia = 3;
      explotion.create(4, 30, 1, 1);
      break;
    case 900:
      Suicide = 1;
      player3.energia = 0;  // its projectiles fly on
      break;
    case 1100:
      Bulletspeed = 2;
      explotion.create(318, 198, 2, 2);
      break;
    case 1300:
      Bulletspeed = 3, Showrefresh = 0;
      break;
    default:
      break;
  }
}

// Each player drives, turns, swings the cannon and fires in a rhythm of its own.
FrameInput input(int f) {
  using namespace controls;
  FrameInput in{};
  for (int p = 0; p < 3; ++p) {
    int phase = (f / (19 + 8 * p) + p) % 5;
    uint8_t held = phase == 4 ? kBack : kForward;
    if (phase == 1 || phase == 3) held |= kLeft;
    if (phase == 2) held |= kRight;
    if ((f / 37 + p) % 3 == 0) held |= kCannon;
    if (f % 7 != 3) held |= kFire;
    in.controls[p] = held;
  }
  return in;
}

// What a battle went through, to show that it was busy.
struct Busy {
  int explosion_frames = 0;
  int rebounds = 0;
  int hits = 0;
  int mines_gone = 0;
};

// The frame buffer and the world after every frame of a battle on the map file given,
// mixed into one value.
uint64_t battle(const char* map, Busy& busy) {
  test::fresh_world(3);
  std::string previous = std::filesystem::current_path().string();
  test::enter_game_copy();
  EXPECT_EQ(setsystem("system.fnt", virseg), 1);
  sysfont.vali = 1;
  std::vector<std::string> maps = machine::find_files("maps\\*.map");
  int index = -1;
  for (size_t i = 0; i < maps.size(); ++i)
    if (maps[i] == map) index = int(i);
  EXPECT_GE(index, 0) << map;
  srandom15(11);
  MAPS = uint8_t(maps.size()), Selectedmap = uint8_t(index), Randommap = 0;
  Maxammo = 50, Bulletspeed = 3, Maxrange = 1000, Kimmotus = 1, Suicide = 1;
  Player3 = 1, Usemine = 1, Usebush = 1, Showrefresh = 1;
  for (int k = 0; k < 3; ++k)
    Energia[k] = uint8_t(k == 2 ? 40 : 250), Weapon[k] = 0, Tanktype[k] = uint8_t(k);
  player1.numero = 1, player2.numero = 2, player3.numero = 3;
  uusipeli();
  world.refresh = Refresh{0, 0, ""};

  std::vector<uint64_t> frames;
  for (int f = 0; f < kFrames; ++f) {
    events(f);
    // The clock at 70 frames a second, and for a stretch a tick every frame.
    Timer = f < 600 || f >= 800 ? int32_t(1 + f * 182065 / 700860) : Timer + 1;
    int16_t dirs[3][MAXAMMO];
    Tank* tanks[3] = {&player1, &player2, &player3};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < MAXAMMO; ++i)
        dirs[k][i] = tanks[k]->ammus[i].lennossa ? tanks[k]->ammus[i].dir : -1;
    battle_frame(input(f));
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < MAXAMMO; ++i) {
        const Ammus& a = tanks[k]->ammus[i];
        if (dirs[k][i] >= 0 && a.lennossa && a.tyyppi != 3 && a.dir != dirs[k][i]) ++busy.rebounds;
      }
    busy.explosion_frames += explotion.toiminnassa;
    frames.push_back(test::hash_bytes(virtscr, sizeof virtscr));
    frames.push_back(test::hash_bytes(reinterpret_cast<const uint8_t*>(&world), sizeof world));
  }
  for (int i = 0; i < Map.mines; ++i) busy.mines_gone += miina[i].kaytossa == 0;
  busy.hits = player1.osumat + player2.osumat + player3.osumat;
  test::enter_dir(previous);
  return test::hash_bytes(reinterpret_cast<const uint8_t*>(frames.data()), frames.size() * sizeof(uint64_t));
}

TEST(BattleFrames, EveryFrameAndTheWorldAreAsPinned) {
  struct Case {
    const char* map;
    uint64_t pinned;
  } cases[] = {
      {"metsa.map", 0x1d06405db40f58ffu},   // 40 bushes
      {"saaret.map", 0x61c2997a4aa3cea2u},  // 20 walls
      {"miinat.map", 0x5b665ddc071fc160u},  // 20 mines
  };
  int mines_gone = 0;
  for (const Case& c : cases) {
    Busy busy;
    uint64_t got = battle(c.map, busy);
    std::printf("%s %016llx: %d frames of explosion, %d rebounds, %d hits, %d mines gone\n", c.map,
                static_cast<unsigned long long>(got), busy.explosion_frames, busy.rebounds, busy.hits,
                busy.mines_gone);
    EXPECT_EQ(got, c.pinned) << c.map;
    EXPECT_GT(busy.explosion_frames, kFrames / 3) << c.map;
    EXPECT_GT(busy.rebounds, 1000) << c.map;
    EXPECT_GT(busy.hits, 50) << c.map;
    mines_gone += busy.mines_gone;
  }
  EXPECT_GT(mines_gone, 2);
}

}  // namespace
