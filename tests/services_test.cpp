// The keyboard and timer services, fed through the headless machine.
#include "flow/services.h"

#include <gtest/gtest.h>

#include <vector>

#include "flow/random.h"
#include "headless.h"
#include "state.h"
#include "test_support.h"

namespace {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_machine();
    reset_state();
    install_services();
  }
  void TearDown() override { remove_services(); }

  static void settle() { headless::advance(0.001); }
};

TEST_F(ServicesTest, SeveralHeldKeysAreAllSetAndOneBreakClearsKavail) {
  headless::key_down(0x48, true);
  headless::key_down(0x1D);
  headless::key_down(0x12);
  settle();
  EXPECT_EQ(key[0x48], 1);
  EXPECT_EQ(key[0x1D], 1);
  EXPECT_EQ(key[0x12], 1);
  EXPECT_EQ(lastkey, 0x12);
  EXPECT_EQ(kavail, 1);

  headless::key_up(0x1D);
  settle();
  EXPECT_EQ(key[0x1D], 0);
  EXPECT_EQ(key[0x48], 1);
  EXPECT_EQ(kavail, 0);  // although other keys are still held
  EXPECT_EQ(lastkey, 0x12);
}

TEST_F(ServicesTest, ARepeatOfAHeldKeySetsLastkeyAndKavailAgain) {
  headless::key_down(0x1E);
  headless::key_down(0x30);
  headless::key_up(0x30);
  settle();
  ASSERT_EQ(kavail, 0);
  headless::key_down(0x1E);  // typematic repeat: the make code again
  settle();
  EXPECT_EQ(key[0x1E], 1);
  EXPECT_EQ(lastkey, 0x1E);
  EXPECT_EQ(kavail, 1);
}

TEST_F(ServicesTest, ExtendedKeysShareTheEntriesOfTheirKeypadAndLeftTwins) {
  struct Case {
    uint8_t code;
    bool extended;
  };
  for (Case c : {Case{0x48, true}, Case{0x48, false}, Case{0x1D, true}, Case{0x38, true}}) {
    SCOPED_TRACE(int(c.code));
    headless::key_down(c.code, c.extended);
    settle();
    EXPECT_EQ(key[c.code], 1);
    EXPECT_EQ(lastkey, c.code);
    headless::key_up(c.code, c.extended);
    settle();
    EXPECT_EQ(key[c.code], 0);
    EXPECT_EQ(key[0x60], 0);  // the 0xE0 prefix counts as a break of 0x60
  }
}

TEST_F(ServicesTest, CodesOutsideTheTableAreNeverHeld) {
  for (int code : {-1, 128, 300, -32768}) EXPECT_EQ(key[code], 0) << code;
}

TEST_F(ServicesTest, TheTimerCountsAbout18Point2TicksASecond) {
  Timer = 1;
  headless::advance(10.0);
  EXPECT_NEAR(Timer, 1 + 182, 1);
}

// The first values for a few seeds, worked out by hand from the generator's definition
// (state * 1103515245 + 12345 in 32 bits, bits 16 ... 30 out): a changed constant, shift
// or mask changes every map choice, mine and explosion of a seeded run.
struct PinnedRandom {
  uint32_t seed;
  int16_t n;  // 0: rand15 itself, else random(n)
  std::vector<int16_t> values;
};

TEST(Random, TheFirstValuesForASeedArePinned) {
  const PinnedRandom cases[] = {
      {1, 0, {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}},
      {0xFFFFFFFFu, 0, {15929, 4409, 9862, 26718}},
      {77, 310, {175, 229, 186, 267, 264, 298, 265, 200}},
      {0, 6, {0, 3, 1}},
  };
  for (const PinnedRandom& c : cases) {
    srandom15(c.seed);
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(c.n == 0 ? rand15() : random(c.n), c.values[i]) << "seed " << c.seed << ", value " << i;
  }
}

TEST(Random, StaysInRangeAndRepeatsForTheSameSeed) {
  srandom15(77);
  int16_t first[8];
  for (auto& v : first) v = random(310);
  srandom15(77);
  for (int16_t v : first) EXPECT_EQ(random(310), v);
  EXPECT_EQ(random(0), 0);
  for (int i = 0; i < 1000; ++i) {
    int16_t v = random(6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    int16_t r = rand15();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

// Many values at once are the values one call after another gives, and the generator
// ends where those calls leave it, at every count around the lanes' width.
TEST(Random, ManyAtOnceAreTheValuesOfOneCallAfterAnother) {
  const uint32_t seeds[] = {0, 1, 77, 0xFFFFFFFFu, 0x80000000u};
  const int counts[] = {0, 1, 7, 8, 9, 15, 16, 17, 200, 600, 800};
  for (uint32_t seed : seeds)
    for (int count : counts) {
      srandom15(seed);
      std::vector<int16_t> one(size_t(count) + 1);
      for (int i = 0; i <= count; ++i) one[size_t(i)] = rand15();
      srandom15(seed);
      std::vector<int16_t> many(size_t(count) + 1, -1);
      rand15_many(many.data(), count);
      many[size_t(count)] = rand15();  // the generator goes on from the same place
      EXPECT_EQ(many, one) << "seed " << seed << ", " << count << " values";
    }
}

}  // namespace
