// The SDL machine without a display (SDL's offscreen driver): stop signals end the program.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "machine.h"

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

}  // namespace
