// The battlefield data as built: sizes, the hulls inside their collision square, the
// cannon's turn, the bush over the hulls, colours that read where the game draws them,
// the setup screen's tank pictures and a builder that gives the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string kGame = KVOR_GAME_DIR;

std::vector<uint8_t> built(const char* file) {
  std::string s = test::read_file(kGame + "/" + file);
  return std::vector<uint8_t>(s.begin(), s.end());
}

struct Rgb {
  double r, g, b;
};
double luminance(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
double distance(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class DataBattle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pal_ = built("kvor.pal");
    grounds_ = built("gfx/tausta.gfx");
    hulls_ = built("gfx/tankki.gfx");
    cannons_ = built("gfx/tykki.gfx");
    bush_ = built("gfx/objektit.gfx");
  }
  // Colours as the display shows them: 6-bit components.
  static Rgb colour(int index, const std::vector<uint8_t>& pal = pal_) {
    return {double(pal[index * 3] >> 2) * 4, double(pal[index * 3 + 1] >> 2) * 4,
            double(pal[index * 3 + 2] >> 2) * 4};
  }
  static Rgb mean(const std::vector<int>& indices) {
    Rgb sum{0, 0, 0};
    for (int i : indices) {
      Rgb c = colour(i);
      sum.r += c.r, sum.g += c.g, sum.b += c.b;
    }
    double n = double(indices.size());
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  static uint8_t ground(int surface, int x, int y) { return grounds_[size_t(surface) * 64000 + y * 320 + x]; }
  // Stored bytes: bottom row first.
  static const uint8_t* hull(int type, int d) { return &hulls_[size_t(type) * 9600 + d * 400]; }
  static const uint8_t* cannon(int d) { return &cannons_[size_t(d) * 256]; }
  // The indices a ground uses on the battlefield, rows 25-199.
  static std::set<int> field_indices(int surface) {
    std::set<int> used;
    for (int y = 25; y < 200; ++y)
      for (int x = 0; x < 320; ++x) used.insert(ground(surface, x, y));
    return used;
  }

  static std::vector<uint8_t> pal_, grounds_, hulls_, cannons_, bush_;
};
std::vector<uint8_t> DataBattle::pal_, DataBattle::grounds_, DataBattle::hulls_, DataBattle::cannons_,
    DataBattle::bush_;

TEST_F(DataBattle, FilesHaveTheirExactSizes) {
  struct Case {
    const char* file;
    uintmax_t size;
  } cases[] = {{"kvor.pal", 768},       {"gfx/tausta.gfx", 192000}, {"gfx/tankki.gfx", 28800},
               {"gfx/tykki.gfx", 6144}, {"gfx/asettank.gfx", 1200}, {"gfx/objektit.gfx", 400}};
  for (const Case& c : cases) {
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(kGame + "/" + c.file, ec), c.size) << c.file;
  }
}

// The collision mask reads stored rows and columns 2-17 only, so nothing of the hull may
// lie outside them in any direction; and every hull is a real picture.
TEST_F(DataBattle, EveryHullKeepsItsSolidPixelsInsideTheCollisionSquare) {
  for (int type = 0; type < 3; ++type)
    for (int d = 0; d < 24; ++d) {
      int inside = 0;
      for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
          bool in_square = r >= 2 && r <= 17 && c >= 2 && c <= 17;
          uint8_t v = hull(type, d)[r * 20 + c];
          if (!in_square) {
            EXPECT_EQ(v, 0) << "type " << type << " dir " << d << " row " << r << " col " << c;
          }
          if (in_square && v) ++inside;
        }
      EXPECT_GE(inside, 100) << "type " << type << " dir " << d;
    }
}

// The mask stands for the drawn hull mirrored top to bottom. With silhouettes symmetric
// front to back that is the drawn hull moved up a row when the hull lies along an axis,
// and for the round hull in every direction.
TEST_F(DataBattle, TheMaskIsTheDrawnHullMovedUpARowWhereTheSilhouetteAllows) {
  for (int type = 0; type < 3; ++type)
    for (int d = 0; d < 24; ++d) {
      if (type != 2 && d % 6 != 0) continue;
      for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
          EXPECT_EQ(hull(type, d)[r * 20 + c] != 0, hull(type, d)[(19 - r) * 20 + c] != 0)
              << "type " << type << " dir " << d << " row " << r << " col " << c;
    }
}

// Turret on the centre, barrel out in the direction: 0 up, then clockwise in 15 degree steps.
TEST_F(DataBattle, TheCannonTurnsClockwiseFromUpAroundTheCentre) {
  for (int d = 0; d < 24; ++d) {
    const uint8_t* g = cannon(d);
    double sx = 0, sy = 0;
    int far = 0;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        if (!g[r * 16 + c]) continue;
        int row = 15 - r;  // stored bottom row first
        double dx = c + 0.5 - 8, dy = row + 0.5 - 8;
        if (std::hypot(dx, dy) < 4.5) continue;
        sx += dx, sy += dy, ++far;
      }
    for (int row : {7, 8})
      for (int c : {7, 8}) EXPECT_NE(g[(15 - row) * 16 + c], 0) << "dir " << d;
    ASSERT_GT(far, 2) << "no barrel in dir " << d;
    double angle = std::atan2(sx, -sy) * 180 / M_PI;
    double off = std::remainder(angle - d * 15.0, 360.0);
    EXPECT_LT(std::fabs(off), 7.5) << "dir " << d << " points at " << angle;
  }
}

// A tank exactly under a bush is hidden whole, in every direction.
TEST_F(DataBattle, TheBushCoversEveryHull) {
  for (int type = 0; type < 3; ++type)
    for (int d = 0; d < 24; ++d)
      for (int i = 0; i < 400; ++i)
        if (hull(type, d)[i]) {
          EXPECT_NE(bush_[i], 0) << "type " << type << " dir " << d << " at " << i;
        }
  EXPECT_EQ(bush_[0], 0);  // a shape, not a square
  EXPECT_EQ(bush_[399], 0);
}

// What the game draws on the field never takes a ground's own colours, and stands out
// from every colour the grounds use.
TEST_F(DataBattle, ObjectsStandOutOnEveryGround) {
  std::vector<int> drawn = {0, 1, 34, 56, 70, 76, 77, 252, 253, 254, 255};
  for (int i = 208; i <= 213; ++i) drawn.push_back(i);
  for (int i = 224; i <= 229; ++i) drawn.push_back(i);
  for (int i = 240; i <= 245; ++i) drawn.push_back(i);
  const std::vector<int> families[3] = {
      {208, 209, 210, 211, 212, 213}, {240, 241, 242, 243, 244, 245}, {224, 225, 226, 227, 228, 229}};
  for (int s = 0; s < 3; ++s) {
    std::set<int> used = field_indices(s);
    for (int i : drawn) EXPECT_EQ(used.count(i), 0u) << "surface " << s << " uses " << i;
    double projectile = 1e9, mine = 1e9;
    for (int g : used) {
      projectile = std::min(projectile, distance(colour(255), colour(g)));
      mine = std::min({mine, distance(colour(212), colour(g)), distance(colour(213), colour(g))});
    }
    EXPECT_GT(projectile, 120) << "surface " << s;
    EXPECT_GT(mine, 90) << "surface " << s;
    // every particle colour against the ground as a whole
    std::vector<int> field;
    for (int y = 25; y < 200; ++y)
      for (int x = 0; x < 320; ++x) field.push_back(ground(s, x, y));
    for (const std::vector<int>& family : families)
      for (int i : family)
        EXPECT_GT(distance(colour(i), mean(field)), 80) << "surface " << s << " colour " << i;
  }
}

// Textured but calm: neighbouring pixels differ little, so a one-pixel shot is not lost.
// And the three grounds are clearly different.
TEST_F(DataBattle, GroundsAreCalmAndClearlyDifferent) {
  Rgb means[3];
  for (int s = 0; s < 3; ++s) {
    double step = 0;
    int n = 0;
    std::vector<int> all;
    for (int y = 28; y < 197; ++y)
      for (int x = 3; x < 316; ++x) {
        step += std::fabs(luminance(colour(ground(s, x, y))) - luminance(colour(ground(s, x + 1, y))));
        ++n;
        all.push_back(ground(s, x, y));
      }
    EXPECT_LT(step / n, 12) << "surface " << s;
    EXPECT_GT(step / n, 1) << "surface " << s << " has no texture";
    means[s] = mean(all);
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) EXPECT_GT(distance(means[a], means[b]), 60) << a << " " << b;
}

// The status texts in colour 0 from x0 + 30 on rows 3-19, the frame rate, the dialogs' and
// the walls' colours.
TEST_F(DataBattle, TextsReadOnWhatLiesUnderThem) {
  for (int s = 0; s < 3; ++s)
    for (int x0 : {0, 107, 214})
      for (int y = 3; y <= 19; ++y)
        for (int x = x0 + 30; x <= x0 + 100; ++x)
          ASSERT_GT(luminance(colour(ground(s, x, y))) - luminance(colour(0)), 110)
              << "surface " << s << " at " << x << "," << y;
  for (int s = 0; s < 3; ++s)  // the frame rate, at (5, 30) on the field
    for (int y = 30; y <= 37; ++y)
      for (int x = 5; x <= 40; ++x)
        ASSERT_GT(luminance(colour(ground(s, x, y))) - luminance(colour(0)), 80)
            << "surface " << s << " at " << x << "," << y;
  EXPECT_GT(luminance(colour(252)) - luminance(colour(253)), 70);  // dialog text and highlight
  EXPECT_GT(luminance(colour(253)) - luminance(colour(1)), 70);    // results text, OK label
  EXPECT_GT(luminance(colour(253)) - luminance(colour(254)), 40);  // shadow
  EXPECT_GT(luminance(colour(70)) - luminance(colour(56)), 40);    // wall: lit edge, inside,
  EXPECT_GT(luminance(colour(56)) - luminance(colour(34)), 40);    // shadow edge
}

// Each type in the hue of its explosion colours, and the three clearly apart.
double hue(Rgb c) {
  double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), h;
  if (mx == mn) return 0;
  if (mx == c.r)
    h = std::fmod((c.g - c.b) / (mx - mn), 6.0);
  else if (mx == c.g)
    h = (c.b - c.r) / (mx - mn) + 2;
  else
    h = (c.r - c.g) / (mx - mn) + 4;
  return std::fmod(h * 60 + 360, 360);
}
double hue_gap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST_F(DataBattle, EachTypeWearsTheHueOfItsExplosion) {
  const std::vector<int> families[3] = {
      {208, 209, 210, 211, 212, 213}, {240, 241, 242, 243, 244, 245}, {224, 225, 226, 227, 228, 229}};
  double hues[3];
  for (int type = 0; type < 3; ++type) {
    std::vector<int> paint;  // the pixels that are not grey
    for (int i = 0; i < 400; ++i) {
      Rgb c = colour(hull(type, 0)[i]);
      if (hull(type, 0)[i] && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 40)
        paint.push_back(hull(type, 0)[i]);
    }
    ASSERT_GT(paint.size(), 40u) << "type " << type;
    hues[type] = hue(mean(paint));
  }
  for (int type = 0; type < 3; ++type) {
    int nearest = 0;
    for (int f = 1; f < 3; ++f)
      if (hue_gap(hues[type], hue(mean(families[f]))) < hue_gap(hues[type], hue(mean(families[nearest]))))
        nearest = f;
    EXPECT_EQ(nearest, type) << "hull hue " << hues[type];
    for (int other = type + 1; other < 3; ++other) EXPECT_GT(hue_gap(hues[type], hues[other]), 30);
  }
}

// The setup screen's pictures: hull and cannon of direction 0 as the battle draws them,
// in the nearest menu.pal colours, over the panel's face colour 62.
TEST_F(DataBattle, SetupPicturesAreTheBattleTanksInMenuColours) {
  std::vector<uint8_t> setup = built("gfx/asettank.gfx"), menu = built("menu.pal");
  ASSERT_EQ(setup.size(), 1200u);
  ASSERT_EQ(menu.size(), 768u);
  for (int type = 0; type < 3; ++type) {
    std::vector<uint8_t> drawn(hull(type, 0), hull(type, 0) + 400);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (cannon(0)[r * 16 + c]) drawn[(r + 2) * 20 + c + 2] = cannon(0)[r * 16 + c];
    for (int i = 0; i < 400; ++i) {
      uint8_t v = setup[size_t(type) * 400 + i];
      if (!drawn[i]) {
        EXPECT_EQ(v, 62) << "type " << type << " at " << i;
        continue;
      }
      EXPECT_LT(distance(colour(v, menu), colour(drawn[i])), 48) << "type " << type << " at " << i;
    }
  }
}

TEST_F(DataBattle, TheBuilderGivesTheSameBytesOnEveryRun) {
  std::string databuild = kGame + "/../tools/databuild";
  ASSERT_TRUE(std::filesystem::exists(databuild)) << databuild;
  std::string first = test::temp_dir(), second = test::temp_dir();
  ASSERT_EQ(std::system((databuild + " " + first + " >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((databuild + " " + second + " >/dev/null").c_str()), 0);
  for (const char* file : {"kvor.pal", "gfx/tausta.gfx", "gfx/objektit.gfx", "gfx/tankki.gfx",
                           "gfx/tykki.gfx", "gfx/asettank.gfx"}) {
    std::string a = test::read_file(first + "/" + file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_EQ(a, test::read_file(second + "/" + file)) << file;
    EXPECT_EQ(a, test::read_file(kGame + "/" + file)) << file;
  }
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
}

}  // namespace
