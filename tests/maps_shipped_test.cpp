// The shipped maps: names and line ends, read by the game's reader as they are written,
// start points where a tank of any type can turn and drive, and room for every mine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/hits.h"
#include "battle/round_setup.h"
#include "editor/mapcheck.h"
#include "flow/config.h"
#include "flow/flow.h"
#include "flow/round_screens.h"
#include "game_support.h"
#include "machine.h"
#include "setup/asetukset.h"
#include "setup/lisaasetukset.h"
#include "setup/maarita.h"
#include "state.h"

namespace {

// What a map file says, read here on its own terms, keyword by keyword.
struct Written {
  std::string header, name;
  int surface = -1, walls = -1, bushes = -1, mines = -1;
  int start[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  std::vector<std::vector<int>> wall_entries, bush_entries;
  bool ended = false;
};

Written parse(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  Written w;
  if (lines.empty()) return w;
  w.header = lines[0];
  size_t i = 1;
  auto values = [&](int n) {
    std::vector<int> v;
    for (int k = 0; k < n && i < lines.size(); ++k) v.push_back(std::atoi(lines[i++].c_str()));
    return v;
  };
  while (i < lines.size()) {
    std::string key = lines[i++];
    if (key == "END") {
      w.ended = true;
      break;
    }
    if (key == "NAME" && i < lines.size())
      w.name = lines[i++];
    else if (key == "SURFACE")
      w.surface = values(1)[0];
    else if (key == "PLAYER1" || key == "PLAYER2" || key == "PLAYER3") {
      std::vector<int> v = values(2);
      w.start[key[6] - '1'][0] = v[0];
      w.start[key[6] - '1'][1] = v[1];
    } else if (key == "WALLS")
      w.walls = values(1)[0];
    else if (key == "WALL")
      w.wall_entries.push_back(values(4));
    else if (key == "BUSHES")
      w.bushes = values(1)[0];
    else if (key == "BUSH")
      w.bush_entries.push_back(values(2));
    else if (key == "MINES")
      w.mines = values(1)[0];
  }
  return w;
}

class MapsShipped : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    previous_ = new std::string(std::filesystem::current_path().string());
    test::enter_game_copy();
    std::string hulls = test::read_file("gfx/tankki.gfx");
    hulls_.assign(hulls.begin(), hulls.end());
  }
  static void TearDownTestSuite() {
    test::enter_dir(*previous_);
    delete previous_;
  }
  void SetUp() override {
    test::fresh_world();
    files_ = machine::find_files("maps\\*.map");
  }

  // Reads one map as round setup does: counts and entries cleared, then the border walls.
  static void read(const std::string& file) {
    Map.walls = Map.bushes = Map.mines = 0;
    for (int w = 4; w < MAXWALLS; ++w) wall[w].kaytossa = 0;
    for (Pensas& p : pensas) p.kaytossa = 0;
    createmap(("maps\\" + file).c_str());
    wall[0].create(0, 25, 319, 27);
    wall[1].create(0, 197, 319, 199);
    wall[2].create(0, 27, 2, 197);
    wall[3].create(317, 27, 319, 197);
  }
  // Whether the hull of `type` facing `dir` at (x, y) touches a wall: stored row r and
  // column c, 2-17, stand for the field pixel (x + c, y + r).
  static bool touches(int type, int dir, int x, int y) {
    const uint8_t* mask = &hulls_[size_t(type) * 9600 + dir * 400];
    for (int w = 0; w <= Map.walls + 3; ++w) {
      if (!wall[w].kaytossa) continue;
      for (int r = 2; r <= 17; ++r)
        for (int c = 2; c <= 17; ++c)
          if (mask[r * 20 + c] && wall[w].contains(int16_t(x + c), int16_t(y + r))) return true;
    }
    return false;
  }

  static std::string* previous_;
  static std::vector<uint8_t> hulls_;
  std::vector<std::string> files_;
};
std::string* MapsShipped::previous_ = nullptr;
std::vector<uint8_t> MapsShipped::hulls_;

TEST_F(MapsShipped, AtLeastTwelveMapsNamedAndWrittenAsTheGameExpects) {
  ASSERT_EQ(hulls_.size(), 28800u);
  ASSERT_GE(files_.size(), 12u);
  bool surfaces[3] = {};
  int bushes = 0, mines = 0;
  for (const std::string& file : files_) {
    EXPECT_TRUE(mapfile_name_ok(file)) << file;  // the editor saves only such names
    std::string bytes = test::read_file("maps/" + file);
    ASSERT_GE(bytes.size(), 2u) << file;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " bare LF at " << i;
      }
      if (bytes[i] == '\r') {
        EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << file << " bare CR at " << i;
      }
    }
    Written w = parse(bytes);
    EXPECT_EQ(w.header, "KVOR 1.0 MAP") << file;
    EXPECT_TRUE(w.ended) << file;
    if (w.surface >= 0 && w.surface <= 2) surfaces[w.surface] = true;
    bushes += w.bushes, mines += w.mines;
  }
  for (int s = 0; s < 3; ++s) EXPECT_TRUE(surfaces[s]) << "no map on surface " << s;
  EXPECT_GT(bushes, 0);
  EXPECT_GT(mines, 0);
}

// Every value lies within the reader's limits, so what the game stores is what the file
// says; WALLS and BUSHES come before their entries and match their number.
TEST_F(MapsShipped, EveryMapReadsExactlyAsWritten) {
  for (const std::string& file : files_) {
    SCOPED_TRACE(file);
    Written w = parse(test::read_file("maps/" + file));
    read(file);
    EXPECT_FALSE(w.name.empty());
    EXPECT_LE(w.name.size(), 39u);
    EXPECT_EQ(std::string(Map.name), w.name);
    for (char c : w.name) EXPECT_GE(uint8_t(c), 0x20);
    EXPECT_EQ(Map.surface, w.surface);
    const int16_t* starts[3][2] = {{&Map.p1x, &Map.p1y}, {&Map.p2x, &Map.p2y}, {&Map.p3x, &Map.p3y}};
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(*starts[p][0], w.start[p][0]) << "player " << p + 1;
      EXPECT_EQ(*starts[p][1], w.start[p][1] + 25) << "player " << p + 1;
    }
    ASSERT_LE(w.walls, 35);
    ASSERT_LE(w.bushes, 40);
    EXPECT_GE(w.mines, 0);
    EXPECT_LE(w.mines, 20);
    EXPECT_EQ(Map.mines, w.mines);
    ASSERT_EQ(Map.walls, w.walls);
    ASSERT_EQ(int(w.wall_entries.size()), w.walls);
    for (int i = 0; i < w.walls; ++i) {
      const Wall& e = wall[4 + i];
      ASSERT_EQ(e.kaytossa, 1) << "wall " << i;
      std::vector<int> v = w.wall_entries[size_t(i)];
      EXPECT_EQ(std::vector<int>({e.x, e.y, e.x2, e.y2}),
                std::vector<int>({v[0], v[1] + 25, v[2], v[3] + 25}))
          << "wall " << i;
      EXPECT_LE(e.x, e.x2) << "wall " << i;
      EXPECT_LE(e.y, e.y2) << "wall " << i;
    }
    EXPECT_EQ(wall[4 + w.walls].kaytossa, 0);
    ASSERT_EQ(Map.bushes, w.bushes);
    ASSERT_EQ(int(w.bush_entries.size()), w.bushes);
    for (int i = 0; i < w.bushes; ++i) {
      ASSERT_EQ(pensas[i].kaytossa, 1) << "bush " << i;
      EXPECT_EQ(pensas[i].x, w.bush_entries[size_t(i)][0]) << "bush " << i;
      EXPECT_EQ(pensas[i].y, w.bush_entries[size_t(i)][1] + 25) << "bush " << i;
    }
    if (w.bushes < MAXBUSH) {
      EXPECT_EQ(pensas[w.bushes].kaytossa, 0);
    }
  }
}

// The writer gives back every shipped map byte for byte from what the reader made of it.
TEST_F(MapsShipped, EveryMapReadAndWrittenAgainIsByteIdentical) {
  for (const std::string& file : files_) {
    SCOPED_TRACE(file);
    std::string bytes = test::read_file("maps/" + file);
    read(file);
    EXPECT_EQ(writemap(map_of_world()), bytes);
  }
}

// A tank of any type starts where it can turn to every direction, apart from the others.
TEST_F(MapsShipped, StartPointsAreClearOfWallsInEveryDirection) {
  for (const std::string& file : files_) {
    SCOPED_TRACE(file);
    read(file);
    const int16_t start[3][2] = {{Map.p1x, Map.p1y}, {Map.p2x, Map.p2y}, {Map.p3x, Map.p3y}};
    for (int p = 0; p < 3; ++p) {
      for (int type = 0; type < 3; ++type)
        for (int dir = 0; dir < 24; ++dir)
          EXPECT_FALSE(touches(type, dir, start[p][0], start[p][1]))
              << "player " << p + 1 << " type " << type << " dir " << dir;
      for (int q = p + 1; q < 3; ++q)
        EXPECT_TRUE(std::abs(start[p][0] - start[q][0]) >= 20 || std::abs(start[p][1] - start[q][1]) >= 20)
            << "players " << p + 1 << " and " << q + 1 << " start on top of each other";
    }
  }
}

// Mines go where the round setup's wall test lets them: plenty of room on every map, and
// round setup places every mine of it.
TEST_F(MapsShipped, EveryMineFindsAFreePlace) {
  Randommap = 0;
  for (size_t f = 0; f < files_.size(); ++f) {
    SCOPED_TRACE(files_[f]);
    read(files_[f]);
    int free = 0;
    for (int my = 30; my <= 194; ++my)
      for (int mx = 5; mx <= 314; ++mx) {
        bool blocked = false;
        for (int w = 0; w <= Map.walls + 3; ++w) {
          const Wall& e = wall[w];
          if (mx + 2 >= e.x && mx < e.x2 && my + 3 >= e.y && my < e.y2) blocked = true;
        }
        free += blocked ? 0 : 1;
      }
    EXPECT_GT(free, 310 * 165 / 2);  // so random placement finds a place within a few tries

    Selectedmap = uint8_t(f);
    uusipeli();
    EXPECT_STREQ(mapfile, files_[f].c_str());
    for (int i = 0; i < Map.mines; ++i) {
      const Miina& m = miina[i];
      EXPECT_EQ(m.kaytossa, 1) << "mine " << i;
      for (int w = 0; w <= Map.walls + 3; ++w) {
        const Wall& e = wall[w];
        EXPECT_FALSE(m.x + 2 >= e.x && m.x < e.x2 && m.y + 3 >= e.y && m.y < e.y2)
            << "mine " << i << " on wall " << w;
      }
    }
  }
}

}  // namespace
