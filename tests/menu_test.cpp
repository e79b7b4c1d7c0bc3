// The main menu: each of its four areas answers a left click on every pixel along its
// inner edges, as its key does (the e2e script flow_menu_bounds clicks just outside).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "game_support.h"

namespace {

// Title, menu, then `action`; a shot 3 s later, then Esc twice (out of whatever opened,
// then out of the menu). A program that has left takes no shot.
std::string play(const std::string& action) {
  std::remove("after.png");
  test::write_file("menu.script", "wait 1.5\ntap 0x39\nwait 2\n" + action + "\nwait 3\nshot after.png\ntap 1\nwait 2\ntap 1\nwait 2\n");
  reset_state();
  std::vector<std::string> args = {"kvor", "--headless", "--script", "menu.script", "--seed", "5"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(kvor_main(int(argv.size()), argv.data()), 0) << action;
  std::FILE* f = std::fopen("after.png", "rb");
  if (f == nullptr) return "";
  std::fclose(f);
  return test::read_file("after.png");
}

struct Area {
  const char* name;
  const char* reference;  // the same screen reached without the mouse, or "" for leaving
  int x1, y1, x2, y2;     // the first and last pixels inside; y2 -1: open to the bottom
};

TEST(MainMenu, EveryAreaAnswersAlongItsInnerEdges) {
  std::string dir = test::enter_game_copy();
  const Area areas[] = {
      {"new game", "tap 0x3B", 117, 45, 192, 63},
      {"settings", "tap 0x3C", 110, 74, 198, 91},
      {"about", "click 159 160", 88, 138, 230, -1},
      {"leave", "", 127, 107, 187, 128},
  };
  std::string menu = play("");
  ASSERT_FALSE(menu.empty());
  for (const Area& a : areas) {
    std::string want = *a.reference ? play(a.reference) : "";
    if (*a.reference) {
      ASSERT_NE(want, menu) << a.name << ": the reference opens something";
    }
    int ymid = a.y2 < 0 ? a.y1 + 20 : (a.y1 + a.y2) / 2, xmid = (a.x1 + a.x2) / 2;
    std::vector<std::pair<int, int>> points = {{a.x1, ymid}, {a.x2, ymid}, {xmid, a.y1}};
    if (a.y2 >= 0) points.push_back({xmid, a.y2});
    for (auto [x, y] : points) {
      EXPECT_EQ(play("click " + std::to_string(x) + " " + std::to_string(y)), want)
          << a.name << " at (" << x << ", " << y << ")";
    }
  }
}

}  // namespace
