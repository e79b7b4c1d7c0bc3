// The machine's command line without starting a machine: what each option sets, sizes, and the help.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "machine.h"
#include "options.h"

namespace {

// Builds an argument list as main gets it: the program name first and a null pointer last, which
// the count leaves out, so an empty args gives a count of 1. The strings and argv are gone after
// the return, so nothing kept in o or error may point into them.
bool parse(std::vector<std::string> args, options::Options* o, std::string* error) {
  std::vector<char*> argv;
  std::string name = "kvor";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return options::parse(int(argv.size()) - 1, argv.data(), o, error);
}

TEST(Options, EachOptionSetsWhatItNames) {
  options::Options o;
  std::string error;
  ASSERT_TRUE(parse({}, &o, &error));
  EXPECT_FALSE(o.headless || o.has_script || o.seed_given || o.fullscreen || o.window_given || o.scale_given);

  // The blank in the file name does not split it, as it is one argument. The seed is the largest
  // 32-bit value; one more would not fit.
  ASSERT_TRUE(parse({"--headless", "--script", "a b.script", "--seed", "4294967295"}, &o, &error)) << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "a b.script");
  EXPECT_TRUE(o.seed_given);
  EXPECT_EQ(o.seed, 4294967295u);

  ASSERT_TRUE(parse({"--fullscreen", "--window", "1280x720", "--scale", "integer"}, &o, &error)) << error;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.window_given);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_TRUE(o.scale_given);
  EXPECT_EQ(o.scale, video::Scale::kInteger);

  // The last of a repeated option counts.
  ASSERT_TRUE(parse({"--scale", "nearest", "--scale", "sharp"}, &o, &error));
  EXPECT_EQ(o.scale, video::Scale::kSharp);
}

// Both limits are inclusive: width from 320 and height from 240, with 16384 still allowed for
// each. The x may be in either case. Signs, blanks, a missing side and a third number are refused.
TEST(Options, WindowSizesWithinTheLimits) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {
      {"960x720", true, 960, 720},  {"320x240", true, 320, 240}, {"16384X16384", true, 16384, 16384},
      {"319x240", false, 0, 0},     {"320x239", false, 0, 0},    {"16385x720", false, 0, 0},
      {"960", false, 0, 0},         {"x720", false, 0, 0},       {"960x", false, 0, 0},
      {"-960x720", false, 0, 0},    {"960x720x1", false, 0, 0},  {" 960x720", false, 0, 0},
      {"0000960x720", false, 0, 0}, {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(options::parse_size(c.text, &w, &h), c.ok) << c.text;
    // The sizes are compared only on success; what a refused text leaves in w and h is not laid
    // down.
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    }
  }
}

// One line per option, each naming it once; the usage names them all.
TEST(Options, TheHelpHasALineForEveryOption) {
  std::string help = machine::option_help();
  std::vector<std::string> lines;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const char* names[] = {"--headless", "--script", "--seed", "--fullscreen", "--window", "--scale"};
  // Has to stop the test on a mismatch, because the loop uses the line number as an index into
  // names.
  ASSERT_EQ(lines.size(), std::size(names));
  for (size_t i = 0; i < lines.size(); ++i) {
    // The name must begin at column 2 and the lines must come in the order of names.
    EXPECT_EQ(lines[i].find(names[i]), 2u) << lines[i];
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    EXPECT_NE(options::usage().find(names[i]), std::string::npos) << names[i];
  }
  // getline splits the text the same way with or without a final line break, so that is checked
  // separately.
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
