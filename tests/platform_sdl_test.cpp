// The SDL machine without a display (SDL's offscreen and dummy drivers): stop signals, the pointer at
// every scale, instant clicks, Alt+Enter, PrintScreen, display settings and pads.
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "machine.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KVOR_LSAN_DISABLE() __lsan_disable()
#define KVOR_LSAN_ENABLE() __lsan_enable()
#else
#define KVOR_LSAN_DISABLE()
#define KVOR_LSAN_ENABLE()
#endif

namespace {

// A SIGTERM that lands in the middle of a long delay, whose sleeps it interrupts, must
// still close the window: the delay, or the next wait after it, throws WindowClosed.
TEST(SdlMachine, ASignalDuringASleepClosesTheWindow) {
  std::filesystem::path previous = std::filesystem::current_path();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char name[] = "kvor";
  char* argv[] = {name, nullptr};
  int status = -1;
  // SDL keeps some memory to the end on purpose; that is not ours to report.
  KVOR_LSAN_DISABLE();
  if (!machine::start(1, argv, &status)) {
    KVOR_LSAN_ENABLE();
    GTEST_SKIP() << "SDL's offscreen driver is not available";
  }

  pthread_t main_thread = pthread_self();
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pthread_kill(main_thread, SIGTERM);  // to this thread, so its sleep is the one cut short
    sent = true;
  });
  bool closed = false;
  auto start = std::chrono::steady_clock::now();
  try {
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) machine::delay_ms(500);
  } catch (const machine::WindowClosed&) {
    closed = true;
  }
  sender.join();
  machine::stop();
  KVOR_LSAN_ENABLE();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(closed);
}

// ---- The machine on SDL's dummy driver: input pushed as SDL events ---------------------

std::vector<uint8_t> key_bytes;
void record_key() { key_bytes.push_back(machine::keyboard_port()); }

// Starts the SDL machine on the dummy driver with the given options; the test is
// skipped where that driver is missing.
class DummySdl : public ::testing::Test {
 protected:
  bool start(std::vector<std::string> args = {}) {
    previous_ = std::filesystem::current_path();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus, without which pads are not heard.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::vector<char*> argv;
    std::string name = "kvor";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    KVOR_LSAN_DISABLE();
    started_ = machine::start(int(argv.size()) - 1, argv.data(), &status);
    if (!started_) {
      KVOR_LSAN_ENABLE();
      return false;
    }
    machine::set_graphics_mode();
    key_bytes.clear();
    machine::set_vector(machine::kKeyboardVector, record_key);
    machine::delay_ms(5);
    return true;
  }
  void TearDown() override {
    if (started_) {
      machine::set_vector(machine::kKeyboardVector, nullptr);
      machine::stop();
      KVOR_LSAN_ENABLE();
      std::filesystem::current_path(previous_);
      unsetenv("SDL_VIDEODRIVER");
      unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
      machine::set_display_prefs(machine::DisplayPrefs{});  // what the next test remembers
      started_ = false;
    }
  }
  // The machine takes what was pushed at its next pass of input.
  static void settle() { machine::delay_ms(3); }
  // The game looking at the key table while a key is held, long enough to have seen it.
  static void game_looks() {
    machine::key_read();
    machine::delay_ms(25);
    machine::key_read();
  }
  static void push_key(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void push_button(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static std::pair<int, int> pointer() {
    int x, y;
    machine::mouse_position(&x, &y);
    return {x / 2, y};
  }
  bool started_ = false;
  std::filesystem::path previous_;
};

#define START_OR_SKIP(...) \
  if (!start(__VA_ARGS__)) GTEST_SKIP() << "SDL's dummy driver is not available"

// The window's corners at each scale and size are the screen's corners; the bars clamp.
TEST_F(DummySdl, ThePointerMapsToThePixelUnderItAtEveryScale) {
  struct Case {
    const char* scale;
    const char* window;
    int x0, y0, x1, y1;  // the picture's first and last pixel in the window
  } cases[] = {
      {"sharp", "960x720", 0, 0, 959, 719},      {"nearest", "1000x700", 33, 0, 966, 699},
      {"integer", "1000x700", 20, 50, 979, 649}, {"integer", "1920x1080", 320, 40, 1599, 1039},
      {"sharp", "800x900", 0, 150, 799, 749},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.window);
    START_OR_SKIP({"--scale", c.scale, "--window", c.window});
    machine::mouse_reset();
    push_motion(c.x0, c.y0);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(0, 0));
    push_motion(c.x1, c.y1);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(319, 199));
    push_motion(c.x0 + (c.x1 - c.x0 + 1) / 2, c.y0 + (c.y1 - c.y0 + 1) / 2);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(160, 100));
    push_motion(0, 0);  // over a bar, or the corner itself
    settle();
    EXPECT_EQ(pointer(), std::make_pair(0, 0));
    push_motion(c.x1 + 50, c.y1 + 50);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(319, 199));
    TearDown();
  }
}

// A press and release in one pass of input are read once as a press.
TEST_F(DummySdl, AnInstantClickIsReadOnce) {
  START_OR_SKIP();
  push_button(480, 360, true);
  push_button(480, 360, false);
  settle();
  int x, y, b;
  machine::mouse_position(&x, &y);  // the position alone does not use it up
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(std::make_pair(x / 2, y), std::make_pair(160, 100));
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);
  // A release a pass after its press, as the X server may hand them on, is still a click.
  push_button(480, 360, true);
  settle();
  push_button(480, 360, false);
  settle();
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);
  // Held longer than a click while the game did not look, it goes up when let go.
  push_button(480, 360, true);
  machine::delay_ms(150);
  push_button(480, 360, false);
  settle();
  machine::mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);
}

// Alt+Enter, with either Alt and either Enter, switches fullscreen and back; the game
// sees the Alt it saw go down go up, and no Enter.
TEST_F(DummySdl, AltEnterSwitchesFullscreenAndTheGameSeesNoEnter) {
  START_OR_SKIP({"--window", "800x600"});
  struct Case {
    SDL_Scancode alt, enter;
    uint16_t mod;
    std::vector<uint8_t> alt_make, alt_break;
  } cases[] = {
      {SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, KMOD_LALT, {0x38}, {0xB8}},
      {SDL_SCANCODE_RALT, SDL_SCANCODE_KP_ENTER, KMOD_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
  };
  for (const Case& c : cases) {
    for (bool fullscreen : {true, false}) {
      key_bytes.clear();
      push_key(c.alt, true, c.mod);
      settle();
      EXPECT_EQ(key_bytes, c.alt_make);
      push_key(c.enter, true, c.mod);
      push_key(c.enter, false, c.mod);
      push_key(c.alt, false);
      settle();
      std::vector<uint8_t> want = c.alt_make;
      want.insert(want.end(), c.alt_break.begin(), c.alt_break.end());
      EXPECT_EQ(key_bytes, want);
      machine::DisplayPrefs d = machine::display_prefs();
      EXPECT_EQ(d.fullscreen, fullscreen);
      EXPECT_EQ(d.width, 800);  // the window's size, kept for the way back
      EXPECT_EQ(d.height, 600);
    }
  }
  // Enter alone is the game's.
  key_bytes.clear();
  push_key(SDL_SCANCODE_RETURN, true);
  settle();
  game_looks();
  push_key(SDL_SCANCODE_RETURN, false);
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x1C, 0x9C}));
}

// A key let go before the game has looked at it stays down until the game has read the
// key table and a loop of reads has had time to come round, so a quick tap is seen by a
// loop that looks once a frame and by one that looks at many keys in turn.
TEST_F(DummySdl, ATapIsHeldUntilTheGameHasReadTheKeys) {
  START_OR_SKIP();
  key_bytes.clear();
  push_key(SDL_SCANCODE_ESCAPE, true);
  push_key(SDL_SCANCODE_ESCAPE, false);
  settle();
  machine::delay_ms(50);  // passes of input without a look at the keys
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01}));
  machine::key_read();  // the game's look: it sees Esc held
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01}));
  machine::key_read();  // the next one lets it go
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01, 0x81}));
  // A loop that reads many keys in a row does not let it go before it can come round.
  key_bytes.clear();
  push_key(SDL_SCANCODE_ESCAPE, true);
  push_key(SDL_SCANCODE_ESCAPE, false);
  settle();
  for (int i = 0; i < 5; ++i) machine::key_read();
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01}));
  machine::delay_ms(25);
  machine::key_read();
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01, 0x81}));
  // Held while the game has looked, a key goes up the moment it is let go.
  key_bytes.clear();
  push_key(SDL_SCANCODE_ESCAPE, true);
  settle();
  game_looks();
  push_key(SDL_SCANCODE_ESCAPE, false);
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x01, 0x81}));
}

// PrintScreen writes what is shown as numbered indexed PNGs and reaches the game as no key.
// A game that does not come round to the keys for a while (a stall, a stopped process)
// gets the held key's repeats all in one pass; the key's release still arrives.
TEST_F(DummySdl, RepeatsPiledUpDoNotPushOutARelease) {
  START_OR_SKIP();
  push_key(SDL_SCANCODE_ESCAPE, true);
  settle();
  game_looks();
  key_bytes.clear();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  for (int i = 0; i < 400; ++i) SDL_PushEvent(&e);
  push_key(SDL_SCANCODE_ESCAPE, false);
  settle();
  ASSERT_FALSE(key_bytes.empty());
  EXPECT_EQ(key_bytes.back(), 0x81);
  EXPECT_LT(key_bytes.size(), 255u);
}

std::atomic<int> timer_ticks{0};
void count_tick() { ++timer_ticks; }

// Stopped for a second (Ctrl+Z, a debugger) and let go on, the game has not lived through
// that second: the timer goes on from where it was instead of catching up 18 ticks at once.
TEST_F(DummySdl, TimeStandsStillWhileTheProcessIsStopped) {
  START_OR_SKIP();
  machine::set_vector(machine::kTimerVector, count_tick);
  machine::delay_ms(100);
  pid_t parent = getpid();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(100'000);
    kill(parent, SIGSTOP);
    usleep(1'000'000);
    kill(parent, SIGCONT);
    _exit(0);
  }
  timer_ticks = 0;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1600)) machine::delay_ms(10);
  int status = 0;
  waitpid(child, &status, 0);
  machine::set_vector(machine::kTimerVector, nullptr);
  // 1.6 s of wall clock, a second of it stopped: about 11 ticks, never the 29 of the whole.
  EXPECT_LE(timer_ticks.load(), 20);
  EXPECT_GE(timer_ticks.load(), 4);
}

TEST_F(DummySdl, PrintScreenSavesWhatIsShownAndIsNoKey) {
  START_OR_SKIP();
  std::string dir = test::temp_dir();
  machine::set_user_dir(dir);
  uint8_t* screen = machine::screen_memory();
  for (int i = 0; i < 64000; ++i) screen[i] = uint8_t(i % 251);
  machine::set_palette_entry(7, 63, 0, 32);
  machine::wait_retrace();
  machine::wait_retrace();  // shown
  for (int n = 1; n <= 2; ++n) {
    push_key(SDL_SCANCODE_PRINTSCREEN, true);
    push_key(SDL_SCANCODE_PRINTSCREEN, false);
    settle();
  }
  EXPECT_TRUE(key_bytes.empty());
  for (const char* name : {"kvor0001.png", "kvor0002.png"}) {
    test::IndexedPng png;
    ASSERT_TRUE(test::read_indexed_png(dir + "/" + name, &png)) << name;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    EXPECT_EQ(std::vector<uint8_t>(screen, screen + 64000), png.pixels);
    EXPECT_EQ(png.palette[3 * 7], 255);
    EXPECT_EQ(png.palette[3 * 7 + 1], 0);
    EXPECT_EQ(png.palette[3 * 7 + 2], 130);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/kvor0003.png"));
  std::filesystem::remove_all(dir);
}

// Remembered display settings open the window; what the command line gives wins.
TEST_F(DummySdl, RememberedDisplaySettingsAndTheCommandLine) {
  machine::DisplayPrefs remembered;
  remembered.width = 1024;
  remembered.height = 600;
  remembered.scale = 2;
  machine::set_display_prefs(remembered);
  START_OR_SKIP({"--scale", "nearest"});
  machine::DisplayPrefs d = machine::display_prefs();
  EXPECT_FALSE(d.fullscreen);
  EXPECT_EQ(d.width, 1024);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.scale, 1);
  // Told later, the open window follows, but the scale stays as the command line said.
  machine::set_display_prefs({false, 700, 500, 0});
  settle();
  d = machine::display_prefs();
  EXPECT_EQ(d.width, 700);
  EXPECT_EQ(d.height, 500);
  EXPECT_EQ(d.scale, 1);
  // Out of range: the defaults.
  machine::set_display_prefs({false, 100, 50000, 9});
  settle();
  d = machine::display_prefs();
  EXPECT_EQ(d.width, 960);
  EXPECT_EQ(d.height, 720);
  EXPECT_EQ(d.scale, 1);
  // In fullscreen, and after the window is gone, the window's size is what is kept.
  machine::set_display_prefs({true, 800, 600, 0});
  settle();
  machine::stop();
  d = machine::display_prefs();
  EXPECT_TRUE(d.fullscreen);
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.scale, 1);
  started_ = false;
  KVOR_LSAN_ENABLE();
  std::filesystem::current_path(previous_);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
  machine::set_display_prefs(machine::DisplayPrefs{});
}

// A pad drives player 1 as held keys would: d-pad and stick, A fires, shoulders or X
// the cannon; Start is Space; unplugged, it lets go.
TEST_F(DummySdl, AGamepadDrivesItsPlayerAndLetsGoWhenUnplugged) {
  START_OR_SKIP();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr);
  settle();
  EXPECT_EQ(machine::gamepad_controls(1), 0);
  struct Step {
    int button;  // or -1 for the stick
    int16_t x, y;
    uint8_t want;
  } steps[] = {
      {SDL_CONTROLLER_BUTTON_A, 0, 0, machine::kPadFire},
      {SDL_CONTROLLER_BUTTON_X, 0, 0, machine::kPadCannon},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, machine::kPadCannon},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0, machine::kPadCannon},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, machine::kPadForward},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, machine::kPadBack},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, machine::kPadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, machine::kPadRight},
      {SDL_CONTROLLER_BUTTON_B, 0, 0, 0},
      {-1, 0, -30000, machine::kPadForward},
      {-1, 0, 30000, machine::kPadBack},
      {-1, -30000, 0, machine::kPadLeft},
      {-1, 30000, 30000, machine::kPadRight | machine::kPadBack},
      {-1, 6000, -6000, 0},  // inside the dead zone
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    if (s.button >= 0) {
      SDL_JoystickSetVirtualButton(joystick, s.button, 1);
    } else {
      SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, s.x);
      SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, s.y);
    }
    settle();
    EXPECT_EQ(machine::gamepad_controls(1), s.want);
    EXPECT_EQ(machine::gamepad_controls(2), 0);
    if (s.button >= 0) SDL_JoystickSetVirtualButton(joystick, s.button, 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    settle();
    EXPECT_EQ(machine::gamepad_controls(1), 0);
  }
  // Start is Space, down and up.
  key_bytes.clear();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  settle();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x39, 0xB9}));
  // Losing the focus lets go of Start and of the keys held, which are not heard going up.
  key_bytes.clear();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  settle();
  push_key(SDL_SCANCODE_A, true);
  settle();
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&lost);
  settle();
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0x39, 0x1E, 0x9E, 0xB9}));
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
  settle();
  EXPECT_EQ(key_bytes.size(), 4u);
  // A second pad is player 2's. Unplugged with Start and A held, the first lets go.
  int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* joystick2 = SDL_JoystickOpen(second);
  ASSERT_NE(joystick2, nullptr);
  settle();
  SDL_JoystickSetVirtualButton(joystick2, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  settle();
  EXPECT_EQ(machine::gamepad_controls(1), machine::kPadFire);
  EXPECT_EQ(machine::gamepad_controls(2), machine::kPadFire);
  key_bytes.clear();
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  settle();
  EXPECT_EQ(machine::gamepad_controls(1), 0);
  EXPECT_EQ(machine::gamepad_controls(2), machine::kPadFire);
  EXPECT_EQ(key_bytes, (std::vector<uint8_t>{0xB9}));
  // Plugged in again, it takes the free place at once.
  device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr);
  settle();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
  settle();
  EXPECT_EQ(machine::gamepad_controls(1), machine::kPadCannon);
  EXPECT_EQ(machine::gamepad_controls(0), 0);
  EXPECT_EQ(machine::gamepad_controls(4), 0);
  SDL_JoystickClose(joystick);
  SDL_JoystickClose(joystick2);
}

}  // namespace
