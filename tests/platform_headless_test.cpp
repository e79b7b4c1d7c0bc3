// The headless machine: virtual time, key bytes, the mouse driver, closing, shots and start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "headless.h"
#include "machine.h"
#include "test_support.h"

namespace {

// The handlers installed through set_vector are plain functions without an argument, so what they
// see goes into these file-level variables. SetUp clears ticks and bytes before each Headless
// test, since they outlive the fixture. Tests queue input or move virtual time through headless::,
// the machine calls the handlers on the way, and the test then reads the counts back. No real time
// is waited for.
int ticks = 0;
std::vector<uint8_t> bytes;
std::vector<uint8_t> port_seen_after;

void count_tick() { ++ticks; }
// Reads the port once per call, so bytes ends up with one entry for each keyboard interrupt, in
// order of arrival. The byte is stored before the inner poll, which gives the machine a chance to
// deliver the next one too early.
void record_byte() {
  bytes.push_back(machine::keyboard_port());
  machine::poll();  // a handler that polls must not be re-entered
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine comes first: a fresh one has empty vectors, so handlers installed before this
    // call would be lost.
    test::fresh_machine();
    ticks = 0;
    bytes.clear();
    machine::set_vector(machine::kTimerVector, count_tick);
    machine::set_vector(machine::kKeyboardVector, record_byte);
  }
};

TEST_F(Headless, VectorsStartEmptyAndDropWhatArrives) {
  // SetUp has already installed handlers, so a second fresh machine is needed to see the empty
  // vectors.
  test::fresh_machine();
  EXPECT_EQ(machine::get_vector(machine::kKeyboardVector), nullptr);
  EXPECT_EQ(machine::get_vector(machine::kTimerVector), nullptr);
  headless::key_down(0x1E);
  headless::advance(1.0);
  machine::set_vector(machine::kTimerVector, count_tick);
  machine::set_vector(machine::kKeyboardVector, record_byte);
  EXPECT_EQ(machine::get_vector(machine::kTimerVector), count_tick);
  // Tick 18 is due at 18 / 18.2065 = 0.989 s and tick 19 at 1.044 s, so none falls between 1.00
  // and 1.01 s. A count other than 0 would mean that ticks from before the handler was set had
  // been saved up.
  headless::advance(0.01);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(machine::keyboard_port(), 0x1E);  // the port still holds the latest byte
}

// The ticks come from the total time, not from each advance rounded by itself. At 100 s the exact
// value is 1820.65, so 1820 ticks have passed; a rate rounded to 18 per second would give 1800.
TEST_F(Headless, TimerTicksAt18Point2PerSecond) {
  headless::advance(1.0);
  EXPECT_EQ(ticks, 18);
  headless::advance(9.0);
  EXPECT_EQ(ticks, 182);  // 10 s * 18.2065
  headless::advance(90.0);
  EXPECT_EQ(ticks, 1820);
  EXPECT_DOUBLE_EQ(headless::now(), 100.0);
}

// The period is 1 / 18.2065 s, about 54.93 ms. The two advances end at 54.9 and 55.1 ms, just
// either side of it.
TEST_F(Headless, TheFirstTickFallsAfter55Milliseconds) {
  headless::advance(0.0549);
  EXPECT_EQ(ticks, 0);
  headless::advance(0.0002);
  EXPECT_EQ(ticks, 1);
}

TEST_F(Headless, PollAdvancesALittleAndDelayByItsArgument) {
  // A poll has to move time on, or a loop that only polls while waiting for a tick would spin
  // forever. The step stays at or below 0.1 ms so that polling hardly disturbs the timing.
  machine::poll();
  double after_poll = headless::now();
  EXPECT_GT(after_poll, 0.0);
  EXPECT_LE(after_poll, 0.0001);
  machine::delay_ms(1000);
  EXPECT_NEAR(headless::now(), after_poll + 1.0, 1e-9);
  EXPECT_EQ(ticks, 18);
  // Zero and negative delays leave the clock where it is; time must not run backwards.
  machine::delay_ms(0);
  machine::delay_ms(-5);
  EXPECT_NEAR(headless::now(), after_poll + 1.0, 1e-9);
}

TEST_F(Headless, RetracesAt70PerSecondOnTheirBoundaries) {
  int returned = 0;
  // The clock is compared before each wait, so the wait that begins at boundary 70 (0.9988 s)
  // still runs and ends at boundary 71 (1.0130 s). That makes 71 returns, not 70.
  while (headless::now() < 1.0) {
    machine::wait_retrace();
    ++returned;
  }
  EXPECT_EQ(returned, 71);  // boundaries 1..70 fall before 1 s, the 71st just after
  EXPECT_EQ(headless::retraces(), 71u);
  EXPECT_NEAR(headless::now(), 71 / 70.086, 1e-9);
  // A wait begun on a boundary waits for the next one.
  double t = headless::now();
  // The clock stands exactly on boundary 71 here. Returning at once would let a loop of waits run
  // through many frames without time passing.
  machine::wait_retrace();
  EXPECT_NEAR(headless::now() - t, 1 / 70.086, 1e-9);
  // A fade's 64 retraces take about 0.91 s.
  test::fresh_machine();
  for (int i = 0; i < 64; ++i) machine::wait_retrace();
  EXPECT_NEAR(headless::now(), 0.913, 0.001);
}

// A release is the make code with bit 7 set: 0x48 becomes 0xC8 and 0x1D becomes 0x9D. An extended
// key sends 0xE0 first, on release as well as on press, and that prefix is a byte of its own with
// its own handler call. The four key events therefore give six calls, all within a single poll.
TEST_F(Headless, KeyBytesArriveOneAtATimeWithPrefixes) {
  headless::key_down(0x48, true);
  headless::key_down(0x1D);
  headless::key_up(0x48, true);
  headless::key_up(0x1D);
  EXPECT_TRUE(bytes.empty());  // nothing before the next poll
  machine::poll();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x48, 0x1D, 0xE0, 0xC8, 0x9D}));
  // The port keeps the last byte after everything has been delivered; reading it does not empty
  // it.
  EXPECT_EQ(machine::keyboard_port(), 0x9D);
}

TEST_F(Headless, ScriptKeysRunAsVirtualTimeReachesThem) {
  ASSERT_EQ(headless::run_script("down 0xE04D\nwait 0.5\nup 0xE04D\ntap 57 0.2\n"), "");
  EXPECT_TRUE(headless::script_pending());
  // The first command has no wait before it, so it is due at once, yet it needs a poll to be
  // carried out.
  machine::poll();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x4D}));
  headless::advance(0.49);
  EXPECT_EQ(bytes.size(), 2u);
  // Time is now about 0.51 s. The release at 0.5 s and the press of the tap (57 = 0x39) are due at
  // the same moment and arrive in script order. The tap holds for 0.2 s, so its release 0xB9 comes
  // at 0.7 s, within the next advance.
  headless::advance(0.02);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE0, 0x4D, 0xE0, 0xCD, 0x39}));
  headless::advance(0.21);
  EXPECT_EQ(bytes.back(), 0xB9);
  EXPECT_FALSE(headless::script_pending());
}

TEST_F(Headless, ScriptErrorsQueueNothing) {
  // The good first line is dropped along with the bad second one, so a script runs as a whole or
  // not at all.
  EXPECT_EQ(headless::run_script("tap 57\nfly away\n"), "line 2: unknown command 'fly'");
  EXPECT_FALSE(headless::script_pending());
}

// The second script's wait starts where the first script ends, not when it was queued. The keys
// come at 1 s and 2 s, so the look at 1.5 s finds only the first; side by side, both would have
// come at 1 s.
TEST_F(Headless, ScriptsQueueAfterEachOther) {
  ASSERT_EQ(headless::run_script("wait 1\ndown 2\n"), "");
  ASSERT_EQ(headless::run_script("wait 1\ndown 3\n"), "");
  headless::advance(1.5);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2}));
  headless::advance(1.0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 3}));
}

TEST_F(Headless, MouseDriverLevelsNest) {
  // Raises the level first, so that the -1 below is the work of the reset.
  machine::mouse_show();
  machine::mouse_reset();
  EXPECT_EQ(machine::mouse_level(), -1);
  machine::mouse_show();
  EXPECT_EQ(machine::mouse_level(), 0);
  // Each hide counts: from 0 three of them lead to -3, and it takes three shows to get back to 0.
  // Level 0 is the ceiling, so surplus shows are not saved up and a single hide afterwards gives
  // -1 again.
  for (int i = 0; i < 3; ++i) machine::mouse_hide();
  machine::mouse_show();
  machine::mouse_show();
  EXPECT_EQ(machine::mouse_level(), -1);
  machine::mouse_show();
  EXPECT_EQ(machine::mouse_level(), 0);
  machine::mouse_show();  // extra shows do nothing
  EXPECT_EQ(machine::mouse_level(), 0);
  machine::mouse_hide();
  EXPECT_EQ(machine::mouse_level(), -1);
}

// The driver counts 640 units across for 320 pixels, so x is doubled, while y is the pixel row.
// headless::mouse_move takes pixels: 319, 199 reads back as 638, 199.
TEST_F(Headless, MousePositionsInDriverUnits) {
  int x, y, b;
  machine::mouse_reset();
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 320);  // the centre
  EXPECT_EQ(y, 100);
  headless::mouse_move(319, 199);
  headless::mouse_buttons(3);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 638);
  EXPECT_EQ(y, 199);
  EXPECT_EQ(b, 3);
  machine::mouse_range_x(200, 100);  // swapped limits, as the driver takes them
  machine::mouse_range_y(10, 50);
  // Setting a range pulls the pointer inside at once, without a move: 638 goes to the upper limit
  // 200 and 199 to 50. The ranges are in driver units, so x 100 to 200 means pixels 50 to 100.
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);
  headless::mouse_move(0, 0);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 10);
  machine::mouse_reset();  // frees the whole screen again; the buttons stay as held
  headless::mouse_move(5, 7);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(b, 3);
  ASSERT_EQ(headless::run_script("click 100 50 0.2\npress right\n"), "");
  // The poll carries out only the move of the click, because a short wait stands before its press.
  // The buttons still read 3 from the earlier mouse_buttons call.
  machine::poll();
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(b, 3);
  // The press is due at 0.02 s and the release at 0.22 s, so this advance passes both. Left is
  // then up and right still held, which is 2, but the new left press is owed to the next read: 3
  // first, then 2.
  headless::advance(0.3);
  // The click's press and release both came while the game did not look: it still
  // reads the press once.
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 3);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 2);
}

// A press and release between two looks of the game are read once as a press; one that
// the game saw, or that was held across a poll, goes up as it came.
TEST_F(Headless, AClickBetweenTwoReadsIsReadOnce) {
  int x, y, b;
  headless::mouse_buttons(1);
  headless::mouse_buttons(0);
  // If reading the position used up the pending press, code that tracks the pointer between button
  // reads would lose clicks.
  machine::mouse_position(&x, &y);  // the position alone leaves it to the button read
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);

  headless::mouse_buttons(2);
  // This poll separates the press from the release, so the press is no longer kept for the next
  // read, and the state reads 0.
  machine::poll();
  headless::mouse_buttons(0);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);

  headless::mouse_buttons(1);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);
  headless::mouse_buttons(0);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);

  // Down, up and down again: it stays down.
  headless::mouse_buttons(1);
  headless::mouse_buttons(0);
  headless::mouse_buttons(1);
  machine::mouse_state(&x, &y, &b);
  // The second read matters here: the first would show 1 for a remembered press alone, the second
  // only for a button that is really down.
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);
  headless::mouse_buttons(0);
}

// Polls until WindowClosed; returns the virtual time it came at, or -1.
double poll_until_closed(double limit) {
  try {
    while (headless::now() < limit) machine::poll();
  } catch (const machine::WindowClosed&) {
    return headless::now();
  }
  return -1;
}

TEST_F(Headless, AScriptClosesTheWindowOnceAfterItsLastCommand) {
  ASSERT_EQ(headless::run_script("wait 0.5\n", true), "");
  double t = poll_until_closed(2.0);
  // The throw comes from the poll that reaches 0.5 s, so it is late by one poll step at most.
  EXPECT_NEAR(t, 0.5, 0.0001);
  EXPECT_EQ(poll_until_closed(3.0), -1);  // never again
  // These two have no expectation of their own: a second WindowClosed from either would fail the
  // test. Code that cleans up after the close can therefore still wait.
  machine::delay_ms(100);
  machine::wait_retrace();
}

TEST_F(Headless, QuitClosesAndDropsTheRest) {
  ASSERT_EQ(headless::run_script("wait 0.25\nquit\ndown 2\n"), "");
  int caught = 0;
  try {
    // A delay is not one jump to its end; it stops at each script command due on the way. The quit
    // at 0.25 s throws from inside it, and the remaining 0.75 s do not pass.
    machine::delay_ms(1000);
  } catch (const machine::WindowClosed&) {
    ++caught;
  }
  EXPECT_EQ(caught, 1);
  EXPECT_NEAR(headless::now(), 0.25, 1e-9);  // the delay ended where the window closed
  EXPECT_FALSE(headless::script_pending());
  headless::advance(1.0);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(Headless, ARetraceWaitThrowsWhenTheWindowClosesOnTheWay) {
  // An empty script that closes at its end closes at the first chance, here inside the wait. The
  // throw comes before the boundary is reached, so that retrace is not counted and the next wait
  // is number 1.
  ASSERT_EQ(headless::run_script("", true), "");
  EXPECT_THROW(machine::wait_retrace(), machine::WindowClosed);
  EXPECT_EQ(headless::retraces(), 0u);
  machine::wait_retrace();
  EXPECT_EQ(headless::retraces(), 1u);
}

TEST_F(Headless, GraphicsModeClearsMemoryAndSetsTheBiosPalette) {
  uint8_t* screen = machine::screen_memory();
  screen[0] = 7;
  // The last byte of the 64K screen segment, well past the 64000 that are shown: the clearing
  // covers the hidden part as well.
  screen[65535] = 9;
  machine::set_palette_entry(15, 1, 2, 3);
  machine::set_graphics_mode();
  EXPECT_EQ(screen[0], 0);
  EXPECT_EQ(screen[65535], 0);
  uint8_t r, g, b;
  machine::get_palette_entry(15, &r, &g, &b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 63);
  machine::get_palette_entry(1, &r, &g, &b);
  EXPECT_EQ(r + g + b, 42);                            // blue
  // Only the low six bits of each value count: 69 becomes 5, 255 becomes 63 and 0x80 becomes 0.
  machine::set_palette_entry(200, 64 + 5, 255, 0x80);  // six bits kept
  machine::get_palette_entry(200, &r, &g, &b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 0);
}

TEST_F(Headless, ShotsHoldScreenBytesAndTheWidenedPalette) {
  machine::set_graphics_mode();
  uint8_t* screen = machine::screen_memory();
  // One row down adds 320 * 7 + 1, which is 193 modulo 256. As 193 is odd, no two of the 200 rows
  // are alike, and a swapped or shifted row in the picture would show.
  for (int i = 0; i < machine::kShownBytes; ++i) screen[i] = uint8_t(i * 7 + i / 320);
  screen[64000] = 0xEE;  // hidden bytes are not shown
  for (int i = 0; i < 256; ++i) machine::set_palette_entry(uint8_t(i), i & 63, (i * 3) & 63, 63 - (i & 63));
  machine::mouse_reset();
  machine::mouse_show();  // the pointer is not in the shot
  std::string dir = test::temp_dir();
  ASSERT_TRUE(headless::write_shot(dir + "/a.png"));
  test::IndexedPng png;
  ASSERT_TRUE(test::read_indexed_png(dir + "/a.png", &png));
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  ASSERT_EQ(png.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), headless::shown_screen()));
  ASSERT_EQ(png.palette.size(), 768u);
  auto dac = headless::hardware_palette();
  for (int i = 0; i < 768; ++i) {
    // Widens six bits to eight by repeating the top two bits at the bottom, so that both ends are
    // met: 63 gives 252 + 3 = 255, 16 gives 64 + 1 = 65 and 1 gives 4. Multiplying by 4 alone
    // would leave white at 252.
    ASSERT_EQ(png.palette[i], dac[i] * 4 + dac[i] / 16) << i;
  }
  EXPECT_EQ(png.palette[3 * 63], 255);
  EXPECT_EQ(png.palette[3 * 1], 4);
  EXPECT_EQ(png.palette[3 * 16], 65);

  ASSERT_TRUE(headless::write_shot(dir + "/b.png"));
  // Equal files, not just equal pixels: nothing that changes between two shots, such as a time,
  // may go into the PNG.
  EXPECT_EQ(test::read_file(dir + "/a.png"), test::read_file(dir + "/b.png"));
  EXPECT_FALSE(headless::write_shot(dir + "/no/such/dir/c.png"));
  std::filesystem::remove_all(dir);
}

// With all 256 palette entries the same colour, a writer that merged equal colours or looked
// pixels up by colour would lose the indices. The pixels must come back as 0 to 255 all the same.
TEST_F(Headless, ShotsOfABlackScreenKeepTheirIndices) {
  machine::set_graphics_mode();
  for (int i = 0; i < 256; ++i) machine::set_palette_entry(uint8_t(i), 0, 0, 0);
  uint8_t* screen = machine::screen_memory();
  for (int i = 0; i < machine::kShownBytes; ++i) screen[i] = uint8_t(i);
  std::string dir = test::temp_dir();
  ASSERT_TRUE(headless::write_shot(dir + "/black.png"));
  test::IndexedPng png;
  ASSERT_TRUE(test::read_indexed_png(dir + "/black.png", &png));
  ASSERT_EQ(png.pixels.size(), 64000u);
  EXPECT_TRUE(std::equal(png.pixels.begin(), png.pixels.end(), headless::shown_screen()));
  std::filesystem::remove_all(dir);
}

TEST_F(Headless, TheSameInputGivesTheSameFrames) {
  auto run = [] {
    test::fresh_machine(7);
    machine::set_graphics_mode();
    // Static, so the handlers can use it without capturing anything. It survives from the first
    // run to the second and has to be set back to 0.
    static uint64_t counter;
    counter = 0;
    machine::set_vector(machine::kTimerVector, [] { ++counter; });
    // Multiplying by 31 makes the value depend on the order of bytes and ticks, not just on their
    // number, so an event landing in another place changes the bytes drawn.
    machine::set_vector(machine::kKeyboardVector, [] { counter = counter * 31 + machine::keyboard_port(); });
    EXPECT_EQ(headless::run_script("tap 30 0.3\nwait 0.2\ntap 0xE048\n", true), "");
    uint8_t* screen = machine::screen_memory();
    try {
      // Only WindowClosed ends this loop. The script lasts 0.3 + 0.2 + 0.1 = 0.6 s, and 100 polls
      // take at most 10 ms of a 14.27 ms frame, so each pass meets one retrace. That gives 42 of
      // them, above the 40 asked for below.
      for (int frame = 0;; ++frame) {
        for (int i = 0; i < 100; ++i) machine::poll();
        screen[(frame * 97) % 64000] = uint8_t(counter);
        machine::wait_retrace();
      }
    } catch (const machine::WindowClosed&) {
    }
    return std::make_pair(test::hash_bytes(headless::shown_screen(), 64000), headless::retraces());
  };
  auto first = run();
  auto second = run();
  EXPECT_EQ(first, second);
  EXPECT_GT(first.second, 40u);
  EXPECT_EQ(machine::random_seed(), 7u);
}

// ---- Start-up from the command line ----------------------------------------------

struct StartResult {
  bool ok;
  int status;
  std::string stderr_text;
};

// Calls machine::start as a main function would. args is taken by value so that argv can point at
// characters that last until start returns. status begins at -1, a value no test expects, so a
// start that forgets to set it is noticed.
StartResult start_with(std::vector<std::string> args) {
  std::vector<char*> argv;
  static std::string name = "kvor";
  argv.push_back(name.data());
  for (auto& a : args) argv.push_back(a.data());
  int status = -1;
  testing::internal::CaptureStderr();
  bool ok = machine::start(int(argv.size()), argv.data(), &status);
  return {ok, status, testing::internal::GetCapturedStderr()};
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::temp_dir();
    // enter_dir hands back the directory it left. TearDown returns there before deleting, because
    // a start may change the current directory and the later tests should not stand in a removed
    // one.
    previous_ = test::enter_dir(dir_);
  }
  void TearDown() override {
    test::enter_dir(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, previous_;
};

// One line naming what is wrong, then the usage.
TEST_F(StartUp, BadArgumentsEndWithStatus2AndOneLineAndTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--fast"}, "kvor: unknown option '--fast'"},
      {{"--seed", "x"}, "kvor: --seed needs a number 0-4294967295, not 'x'"},
      {{"--seed", "-1"}, "kvor: --seed needs a number 0-4294967295, not '-1'"},
      {{"--seed"}, "kvor: --seed needs a value"},
      {{"--headless", "--script"}, "kvor: --script needs a value"},
      {{"--script", "a.script"}, "kvor: --script needs --headless"},
      {{"--window"}, "kvor: --window needs a value"},
      {{"--window", "100x100"}, "kvor: --window needs WIDTHxHEIGHT, at least 320x240, not '100x100'"},
      {{"--window", "800x"}, "kvor: --window needs WIDTHxHEIGHT, at least 320x240, not '800x'"},
      {{"--scale", "smooth"}, "kvor: --scale needs sharp, nearest or integer, not 'smooth'"},
      {{"--scale"}, "kvor: --scale needs a value"},
      {{"--headless", "--fullscreen", "-x"}, "kvor: unknown option '-x'"},
  };
  for (const Case& c : cases) {
    StartResult r = start_with(c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.stderr_text, std::string(c.line) +
                                 "\nusage: kvor [--headless --script FILE] [--seed N] [--fullscreen] "
                                 "[--window WxH] [--scale sharp|nearest|integer]\n");
  }
}

TEST_F(StartUp, ABadScriptLineStopsTheRun) {
  test::write_file("s.script", "wait 1\n\nmove 400 1\n");
  StartResult r = start_with({"--headless", "--script", "s.script"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.stderr_text, "script s.script line 3: position 400 1 is outside the 320 x 200 screen\n");
  r = start_with({"--headless", "--script", "missing.script"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.stderr_text, "script missing.script: cannot be read\n");
}

TEST_F(StartUp, HeadlessRunsTheScriptFromTheGameDirectoryAndShootsWhereItStarted) {
  test::write_file("system.fnt", "");  // this directory is a game directory
  std::filesystem::create_directory("sub");
  test::write_file("sub/s.script", "wait 0.1\nshot out.png\n");
  // Starts in a directory without system.fnt. Both script and shot are given as relative paths,
  // and both have to be found from here although start then changes the directory.
  test::enter_dir(dir_ + "/sub");
  StartResult r = start_with({"--headless", "--script", "s.script", "--seed", "42"});
  ASSERT_TRUE(r.ok) << r.stderr_text;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(machine::random_seed(), 42u);
  // No font here, so the executable's directory became the current one.
  EXPECT_NE(std::filesystem::current_path(), std::filesystem::path(dir_ + "/sub"));
  // start makes the script close the window after its last command, so no quit is needed. The shot
  // is written before the close, and the file can be looked for right after.
  double t = poll_until_closed(1.0);
  EXPECT_NEAR(t, 0.1, 0.001);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/sub/out.png"));
  // Ends the first machine before the next start.
  machine::stop();

  test::enter_dir(dir_);
  r = start_with({"--headless"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_));  // it holds the font
  // Without --seed the seed is 1, not one taken from the clock, so runs without the option repeat
  // too.
  EXPECT_EQ(machine::random_seed(), 1u);
  EXPECT_THROW(machine::poll(), machine::WindowClosed);  // no script: closed at once
}

TEST_F(StartUp, CtrlCAndSigtermCloseTheWindow) {
  test::write_file("system.fnt", "");
  for (int sig : {SIGINT, SIGTERM}) {
    test::write_file("s.script", "wait 10\n");
    ASSERT_TRUE(start_with({"--headless", "--script", "s.script"}).ok);
    machine::delay_ms(100);
    // std::raise returns only after the handler has run, so the very next poll must see the
    // request. The clock is near 0.1 s then, far from the script's 10 s, which shows that the
    // signal closed the window and not the end of the script.
    std::raise(sig);
    EXPECT_THROW(machine::poll(), machine::WindowClosed) << sig;
    EXPECT_LT(headless::now(), 0.2);
    // The signal's request is used up by the first throw; this poll has to return normally.
    machine::poll();
  }
}

}  // namespace
