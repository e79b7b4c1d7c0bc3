// What both machines share: start-up, memory, DAC, vectors, keyboard queue, mouse driver, files, console.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "headless.h"
#include "machine_core.h"
#include "options.h"
#include "user_files.h"

namespace machine::detail {

// One global instance holds the state of the machine: the functions of namespace machine reach it
// through a using declaration, the detail functions directly. reset_core puts the running state
// back to its start values.
Core core;

namespace {

Backend* current_backend = nullptr;
// The handlers do nothing but store a flag, since little else is allowed inside a signal handler.
// stop_signal_seen and continue_signal_seen pick the flags up later in normal code.
std::atomic<bool> stop_signal{false};
std::atomic<bool> continue_signal{false};

extern "C" void on_stop_signal(int) { stop_signal.store(true); }
extern "C" void on_continue_signal(int) { continue_signal.store(true); }

// floor(a * b / c) and ceil(a * b / c) without overflow for the lifetimes we meet.
uint64_t mul_div_floor(uint64_t a, uint64_t b, uint64_t c) {
  // The product needs 128 bits: five hours is 1.8e13 ns, and times 1193182 that is about 2.1e19,
  // past the 64-bit limit of about 1.8e19.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b / c);
}
uint64_t mul_div_ceil(uint64_t a, uint64_t b, uint64_t c) {
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>((p + c - 1) / c);
}

constexpr uint64_t kTimerClockHz = 1193182;
constexpr uint64_t kTickCycles = 65536;
// 70.086 Hz as a ratio: 70086 retraces per 1000 s.
constexpr uint64_t kRetracesPerKs = 70086;
// 1000 s in nanoseconds, the same span as kRetracesPerKs, so the retrace ratio stays in whole
// numbers.
constexpr uint64_t kNsPerKs = 1'000'000'000'000ull;

}  // namespace

// Rounding up here pairs with rounding down in ticks_due: the result is the first whole nanosecond
// at which ticks_due reaches k. Were both rounded down, a tick could be announced a nanosecond
// before it counts as due.
int64_t tick_time_ns(uint64_t k) {
  return static_cast<int64_t>(mul_div_ceil(k * kTickCycles, kNsPerSecond, kTimerClockHz));
}
uint64_t ticks_due(int64_t t_ns) {
  // A negative time would turn into a huge unsigned number in the cast below.
  if (t_ns <= 0) return 0;
  return mul_div_floor(static_cast<uint64_t>(t_ns), kTimerClockHz, kTickCycles * kNsPerSecond);
}
// Rounds up for the same reason as tick_time_ns. Retrace 1 is 1e12 / 70086 = 14268184.8, so
// 14268185 ns.
int64_t retrace_time_ns(uint64_t k) {
  return static_cast<int64_t>(mul_div_ceil(k, kNsPerKs, kRetracesPerKs));
}
uint64_t retraces_due(int64_t t_ns) {
  if (t_ns <= 0) return 0;
  return mul_div_floor(static_cast<uint64_t>(t_ns), kRetracesPerKs, kNsPerKs);
}
// The answer lies strictly after t_ns: at 14268185 ns, where retrace 1 is just due, it gives
// retrace 2 at 28536370 ns. Zero and negative times give retrace 1.
int64_t next_retrace_ns(int64_t t_ns) { return retrace_time_ns(retraces_due(t_ns) + 1); }

void set_backend(Backend* backend) { current_backend = backend; }
Backend* backend() { return current_backend; }

// Fills 256 entries of three 6-bit values, 0 to 63: 16 base colours, 16 greys, then 216 ring
// colours from entry 32 to 247.
void default_palette(uint8_t out[768]) {
  static const uint8_t kCga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Nine rings of 24 hues: three brightnesses, each at three saturations.
  static const uint8_t kLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Ring position -> level index of red, green, blue.
  static const uint8_t kRing[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                       {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                       {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                       {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  std::memset(out, 0, 768);
  for (int i = 0; i < 16; ++i) std::memcpy(out + 3 * i, kCga[i], 3);
  for (int i = 0; i < 16; ++i) std::memset(out + 3 * (16 + i), kGrey[i], 3);
  for (int ring = 0; ring < 9; ++ring) {
    for (int h = 0; h < 24; ++h) {
      // Ring 1, hue 8 lands on entry 32 + 24 + 8 = 64. kRing[8] is 4, 0, 0, which picks 63, 31, 31
      // from kLevels[1].
      uint8_t* e = out + 3 * (32 + ring * 24 + h);
      for (int c = 0; c < 3; ++c) e[c] = kLevels[ring][kRing[h][c]];
    }
  }
  // 248-255 stay black.
}

// start() fills in seed_given, start_dir and display after this call, so a new field that must
// outlive a reset has to be set there too and not before.
void reset_core(uint32_t seed) {
  std::memset(core.screen, 0, sizeof core.screen);
  default_palette(core.dac);
  core.colour_mask = 0xFF;
  core.graphics_mode = false;
  // Counted up and not cleared, so whoever compares it with a remembered number sees that the
  // colours changed.
  ++core.dac_serial;
  core.keyboard_handler = nullptr;
  core.timer_handler = nullptr;
  core.port = 0;
  core.key_head = core.key_tail = 0;
  core.delivering = false;
  core.ticks_delivered = 0;
  // Must agree with ticks_delivered = 0: deliver_ticks returns early until this time is reached.
  core.next_tick_ns = tick_time_ns(1);
  core.mouse = MouseDriver{};
  core.closed = false;
  core.close_thrown = false;
  core.calls = 0;
  core.quiet_until = 0;
  tape_reset();
  core.seed = seed;
  core.seed_given = false;
}

void queue_key_byte(uint8_t byte) {
  // Positions wrap modulo 256 and one slot stays empty, so that head == tail can only mean an
  // empty queue. With head 5 and tail 4 the queue holds 255 bytes and a new byte is dropped.
  if (static_cast<uint8_t>(core.key_tail + 1) == core.key_head) return;
  core.key_queue[core.key_tail++] = byte;
}

// The cast keeps the count right after the tail has wrapped: head 250 and tail 130 give -120,
// which is 136 modulo 256, so crowded.
bool key_queue_crowded() { return static_cast<uint8_t>(core.key_tail - core.key_head) >= 128; }

namespace {

int16_t pad_keys[3][6];  // the keys a pad holds for its player, in the order of the pad's bits
uint8_t pad_held[3];

// A pad's controls reach the game as its player's keys going down and up, so they go
// the way of every key byte, onto a replay's tape too.
void pads_to_keys() {
  // pad_held is left alone on this early return, so a control that changed meanwhile shows up as a
  // change at the next pass that gets through.
  if (!backend() || playing_back()) return;
  for (int p = 0; p < 3; ++p) {
    uint8_t bits = backend()->gamepad(p + 1);
    // Only controls that differ from the last pass queue a byte, so a held control sends one key
    // down and no repeats. From 000001 to 000011 only bit 1 counts.
    uint8_t changed = bits ^ pad_held[p];
    pad_held[p] = bits;
    for (int i = 0; i < 6 && changed != 0; ++i) {
      if (!(changed & (1 << i))) continue;
      int16_t code = pad_keys[p][i];
      // Codes outside 1 to 0x7F stand for no key, since bit 7 marks a release: code 0x1E goes out
      // as 0x1E when pressed and 0x9E when let go.
      if (code <= 0 || code >= 0x80) continue;
      queue_key_byte(bits & (1 << i) ? uint8_t(code) : uint8_t(code | 0x80));
    }
  }
}

}  // namespace

// Runs the keyboard handler once for each waiting byte. The delivering flag stops a handler that
// polls from starting a second delivery inside the first; bytes queued meanwhile are still taken
// by the running loop. Without a handler the bytes are used up all the same.
void deliver_keys() {
  if (core.delivering) return;
  pads_to_keys();
  core.delivering = true;
  while (core.key_head != core.key_tail) {
    // The port is set before the handler runs, because the handler gets its byte from
    // keyboard_port().
    core.port = core.key_queue[core.key_head++];
    tape_key(core.port);
    if (core.keyboard_handler) core.keyboard_handler();
  }
  core.delivering = false;
}

void deliver_ticks(int64_t t_ns) {
  if (core.delivering || t_ns < core.next_tick_ns) return;
  uint64_t due = ticks_due(t_ns);
  core.delivering = true;
  while (core.ticks_delivered < due) {
    ++core.ticks_delivered;
    tape_tick();
    if (core.timer_handler) core.timer_handler();
  }
  core.next_tick_ns = tick_time_ns(core.ticks_delivered + 1);
  core.delivering = false;
}

void request_close() {
  core.closed = true;
  // poll() skips the backend while calls is below quiet_until; zero makes the very next poll go
  // through, so the close is not held up.
  core.quiet_until = 0;
}

void throw_if_closed() {
  // Thrown once per reset, and not from inside a handler: the delivery loops clear delivering only
  // at their normal end, so an exception through them would leave it set. close_thrown goes up
  // before the throw, so clean-up code can call the machine again without a second exception.
  if (core.closed && !core.close_thrown && !core.delivering) {
    core.close_thrown = true;
    tape_close();
    throw WindowClosed{};
  }
}

// The plain load keeps the usual case cheap; the exchange then takes the flag down, so several
// signals between two looks count as one.
bool stop_signal_seen() { return stop_signal.load(std::memory_order_relaxed) && stop_signal.exchange(false); }

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction resumed {};
  resumed.sa_handler = on_continue_signal;
  sigemptyset(&resumed.sa_mask);
  // With SA_RESTART, system calls that can be restarted carry on after a continue. The stop
  // signals leave it out, so they can break into a blocking call with EINTR.
  resumed.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resumed, nullptr);
}

bool continue_signal_seen() {
  return continue_signal.load(std::memory_order_relaxed) && continue_signal.exchange(false);
}

namespace {
bool file_exists_here(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

// The driver's x runs from 0 to 639, two units per pixel, while y is one to one: pixel 160, 100
// becomes 320, 100. std::clamp needs min <= max, which the mouse_range functions keep.
void mouse_place_pixels(int px, int py) {
  MouseDriver& m = core.mouse;
  m.x = std::clamp(px * 2, m.min_x, m.max_x);
  m.y = std::clamp(py, m.min_y, m.max_y);
}

// A press is marked unread until mouse_read_buttons has reported it. It also cancels a release
// still owed from an earlier click of the same button.
void mouse_press(int bits) {
  MouseDriver& m = core.mouse;
  bits &= 7;
  m.buttons |= bits;
  m.unread |= bits;
  m.release_due &= ~bits;
}

// A release waits while its press is unread, so a click shorter than the gap between two reads is
// not lost. Press and release button 1 before a read: buttons stays 1, the read returns 1 and the
// next one 0. Had the press been read already, the button would go up at once.
void mouse_release(int bits) {
  MouseDriver& m = core.mouse;
  bits &= 7;
  m.release_due |= bits & m.unread;
  m.buttons &= ~(bits & ~m.unread);
}

// Presses so far no longer delay a release that comes after this. A release already owed still
// waits for the next read.
void mouse_pass_done() { core.mouse.unread = 0; }

int mouse_read_buttons() {
  MouseDriver& m = core.mouse;
  // Taken before the owed releases are applied, so that a finished click is reported once.
  int seen = m.buttons;
  m.buttons &= ~m.release_due;
  m.unread = m.release_due = 0;
  return seen;
}

DisplayPrefs sane_display(const DisplayPrefs& prefs) {
  DisplayPrefs d;
  d.fullscreen = prefs.fullscreen;
  // Width and height are accepted or refused as a pair; if either is out of range both keep the
  // DisplayPrefs defaults.
  if (prefs.width >= kMinWindowWidth && prefs.width <= kMaxWindowSide && prefs.height >= kMinWindowHeight &&
      prefs.height <= kMaxWindowSide) {
    d.width = prefs.width;
    d.height = prefs.height;
  }
  if (prefs.scale >= 0 && prefs.scale < video::kScales) d.scale = prefs.scale;
  return d;
}

// Gives the lowest free number, so gaps are filled first, but does not create the file. An empty
// string means that none of the 9999 names could be used.
std::string next_shot_name(const std::string& dir) {
  for (int n = 1; n <= 9999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "kvor%04d.png", n);
    std::string path = dir.empty() ? std::string(name) : dir + "/" + name;
    struct stat st {};
    // lstat makes a link that leads nowhere count as taken. Only ENOENT means free: a directory
    // that may not be searched is no proof of that.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
  }
  return {};
}

// Stays put when the current directory holds system.fnt, and otherwise moves to the directory of
// the running program. Any failure leaves the current directory as it was.
void enter_game_dir() {
  if (file_exists_here("system.fnt")) return;
  char buf[4096];
  // readlink does not end the string with a zero, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return;
  buf[n] = '\0';
  std::string exe(buf);
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return;
  std::string dir = exe.substr(0, slash);
  if (chdir(dir.empty() ? "/" : dir.c_str()) != 0) return;
}

}  // namespace machine::detail

namespace machine {

using detail::core;

namespace {

// Starts a headless machine with seed 1 when no backend is set, so the public calls that go
// through here work before start() too.
detail::Backend& current() {
  if (!detail::backend()) headless::start(1);
  return *detail::backend();
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string current_dir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// DOS wildcards: * any run of characters, ? any one character; case does not matter.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  // On a mismatch the last star takes one more character and matching resumes behind it. With
  // *.map and a.b.map, the first dot matches but m fails against b; the star then grows until it
  // covers a.b and the rest fits. Only the last star has to be remembered.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string maps_dir;  // empty: the game directory's own maps

std::string unix_path(const char* dos_path) {
  std::string path(dos_path ? dos_path : "");
  std::replace(path.begin(), path.end(), '\\', '/');
  // With maps_dir set to /tmp/x, MAPS\ONE.MAP becomes /tmp/x/ONE.MAP: the four letters go in
  // either case, the slash stays. Only a leading maps directory with something after it is
  // redirected.
  if (!maps_dir.empty() && path.size() > 5 && path[4] == '/' && ascii_lower(path[0]) == 'm' &&
      ascii_lower(path[1]) == 'a' && ascii_lower(path[2]) == 'p' && ascii_lower(path[3]) == 's')
    path = maps_dir + path.substr(4);
  return path;
}

// The file a path names at the end of its symlinks, so that a save replaces the file and
// keeps the links. A link that leads nowhere names the file it would lead to.
std::string follow_links(std::string path) {
  // The limit ends a ring of links; the path reached by then is returned.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // One byte more than the length lstat gave, so a completely filled buffer shows that the
    // target may be cut off. Some file systems report length 0 for a link, hence 255.
    std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) return path;
    link.resize(size_t(n));
    if (link[0] == '/') {
      path = link;
    } else {
      size_t slash = path.rfind('/');
      // A relative target counts from the link's own directory: saves/a pointing to b gives
      // saves/b.
      path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
  }
  return path;
}

// write may take only part of the data or be interrupted by a signal, so this goes on until all is
// out. A return of zero counts as failure, or the loop could run for ever.
bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The rename is on disk only once the directory is.
void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Not reported: the new file is already in place under its name by the time this is called.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Where the directory refuses new files but the file itself takes writes: the bytes go
// over the old ones and the length is cut after, so mode, owner and links stay.
bool write_in_place(const std::string& path, const uint8_t* data, size_t size) {
  // No O_TRUNC, so the old contents are not thrown away before the writing starts. O_NONBLOCK
  // keeps a pipe under this name from blocking the open; the fstat check then turns it down.
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ok = ok && write_all(fd, data, size) && ::ftruncate(fd, off_t(size)) == 0 && ::fsync(fd) == 0;
  // close stands first so that it runs whatever ok says, and its own error also fails the save.
  return ::close(fd) == 0 && ok;
}

bool refused_by_directory(int error) {
  // These errors can come from the directory or the mount while the file itself may still be
  // writable. Others, such as a full disk, must not lead to overwriting the only good copy.
  return error == EACCES || error == EPERM || error == EROFS || error == EBUSY;
}

}  // namespace

// On failure *status gets 2 for bad options or a bad script and 1 when the window machine cannot
// be opened.
bool start(int argc, char** argv, int* status) {
  options::Options o;
  std::string error;
  if (!options::parse(argc, argv, &o, &error)) {
    std::fprintf(stderr, "%s\n%s\n", error.c_str(), options::usage().c_str());
    *status = 2;
    return false;
  }
  bool headless_mode = o.headless, has_script = o.has_script, seed_given = o.seed_given;
  const std::string& script_path = o.script;
  uint32_t seed = o.seed;
  // What was remembered stays unless the command line says otherwise.
  DisplayPrefs display = core.display;
  // A window size on the command line without fullscreen also turns a remembered fullscreen off.
  if (o.fullscreen || o.window_given) display.fullscreen = o.fullscreen;
  if (o.window_given) {
    display.width = o.width;
    display.height = o.height;
  }
  if (o.scale_given) display.scale = int(o.scale);

  // Must be read before enter_game_dir changes directory; argument_path depends on it.
  std::string start_dir = current_dir();
  if (headless_mode) {
    // Deterministic: without --seed the headless machine draws from seed 1.
    if (!detail::start_headless_with_script(script_path, has_script, seed_given ? seed : 1, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      *status = 2;
      return false;
    }
  } else {
    // open_sdl_machine is passed only the error string, so the wanted display has to be in core
    // first.
    core.display = display;
    detail::Backend* sdl = detail::open_sdl_machine(&error);
    if (!sdl) {
      std::fprintf(stderr, "kvor: %s\n", error.c_str());
      *status = 1;
      return false;
    }
    if (!seed_given) seed = static_cast<uint32_t>(std::time(nullptr));
    detail::reset_core(seed);
    detail::set_backend(sdl);
  }
  // Set only now because reset_core clears it.
  core.seed_given = seed_given;
  core.start_dir = start_dir;
  core.display = display;
  // What the command line fixed is held against set_display_prefs until stop().
  core.fullscreen_fixed = o.fullscreen || o.window_given;
  core.window_fixed = o.window_given;
  core.scale_fixed = o.scale_given;
  detail::install_stop_signals();
  detail::enter_game_dir();
  detail::choose_user_dirs();
  *status = 0;
  return true;
}

void stop() {
  if (detail::backend()) detail::backend()->stop();
  detail::tape_reset();  // the files read after this are no longer the tape's
  core.fullscreen_fixed = core.window_fixed = core.scale_fixed = false;
}

std::string option_help() { return options::help(); }

// Unusable values fall back to defaults first, then fields fixed by the command line take their
// present value again. Started with a given window size, a preference for another size is ignored
// while its scale still applies.
void set_display_prefs(const DisplayPrefs& prefs) {
  DisplayPrefs d = detail::sane_display(prefs);
  if (core.fullscreen_fixed) d.fullscreen = core.display.fullscreen;
  if (core.window_fixed) {
    d.width = core.display.width;
    d.height = core.display.height;
  }
  if (core.scale_fixed) d.scale = core.display.scale;
  core.display = d;
  if (detail::backend()) detail::backend()->display_changed();
}

DisplayPrefs display_prefs() {
  DisplayPrefs d = core.display;
  if (detail::backend()) detail::backend()->current_display(&d);
  return d;
}

void set_user_dir(const std::string& dir) { core.user_dir = dir; }

void set_pad_keys(int player, const int16_t codes[6]) {
  // Players count from 1, the arrays from 0.
  if (player < 1 || player > 3) return;
  for (int i = 0; i < 6; ++i) detail::pad_keys[player - 1][i] = codes[i];
}

uint8_t gamepad_controls(int player) {
  if (player < 1 || player > 3 || !detail::backend()) return 0;
  return detail::backend()->gamepad(player);
}

// This is the screen itself and not a copy, so writes through the pointer change it directly. It
// stays valid for the whole run, since core is global.
uint8_t* screen_memory() {
  current();
  return core.screen;
}

void set_graphics_mode() {
  current();
  std::memset(core.screen, 0, sizeof core.screen);
  detail::default_palette(core.dac);
  core.colour_mask = 0xFF;
  core.graphics_mode = true;
  ++core.dac_serial;
  // Called last, so the backend finds the cleared screen, the palette and the mode flag already in
  // place.
  current().mode_changed();
}

void set_text_mode() {
  current();
  core.graphics_mode = false;
  current().mode_changed();
}

void set_palette_entry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  current();
  uint8_t* e = core.dac + 3 * index;
  // Only six bits are kept: 63 stays 63, 64 becomes 0.
  e[0] = r & 63;
  e[1] = g & 63;
  e[2] = b & 63;
  ++core.dac_serial;
}

void get_palette_entry(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) {
  current();
  const uint8_t* e = core.dac + 3 * index;
  *r = e[0];
  *g = e[1];
  *b = e[2];
}

void set_colour_mask(uint8_t mask) {
  current();
  core.colour_mask = mask;
  // The mask changes which colours show without touching a palette entry, so the serial has to
  // move here as well.
  ++core.dac_serial;
}

// A call made by a handler while it is delivered is none of the game's own: not counted.
void wait_retrace() {
  detail::Backend& b = current();
  if (!core.delivering) ++core.calls;
  b.wait_retrace();
}
void delay_ms(int ms) {
  detail::Backend& b = current();
  if (!core.delivering) ++core.calls;
  b.delay_ms(ms);
}
void poll() {
  // With quiet_until at 100, calls 1 to 99 return here and call 100 reaches the backend. A poll
  // from a handler is neither counted nor skipped.
  if (!core.delivering && ++core.calls < core.quiet_until) return;
  current().poll();
}

void key_read() {
  if (detail::backend()) detail::backend()->key_read();
}

uint64_t calls() { return core.calls; }

std::string start_dir() { return core.start_dir; }

double wall_seconds() {
  timespec ts;
  // The monotonic clock does not jump when the system time is set; only differences between two
  // results mean anything.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void request_close() { detail::request_close(); }

InterruptHandler get_vector(int vector) {
  current();
  if (vector == kKeyboardVector) return core.keyboard_handler;
  if (vector == kTimerVector) return core.timer_handler;
  return nullptr;
}

void set_vector(int vector, InterruptHandler handler) {
  current();
  if (vector == kKeyboardVector) core.keyboard_handler = handler;
  if (vector == kTimerVector) core.timer_handler = handler;
}

uint8_t keyboard_port() { return core.port; }

// Position, ranges and level go back to their defaults, while a click not yet read survives.
void mouse_reset() {
  current();
  detail::MouseDriver hand = core.mouse;
  core.mouse = detail::MouseDriver{};
  // The buttons are the hand's, not the driver's.
  core.mouse.buttons = hand.buttons;
  core.mouse.unread = hand.unread;
  core.mouse.release_due = hand.release_due;
}

void mouse_show() {
  current();
  // Hides nest: after two hides it takes two shows to get back to 0, and further shows do nothing.
  if (core.mouse.level < 0) ++core.mouse.level;
}

void mouse_hide() {
  current();
  --core.mouse.level;
}

int mouse_level() {
  current();
  return core.mouse.level;
}

// With a reading from the tape in force the live mouse is not touched, so a real click stays
// unread. Otherwise this call uses up the pending clicks through mouse_read_buttons.
void mouse_state(int* x, int* y, int* buttons) {
  if (core.tape_mouse_on) {
    *x = core.tape_x;
    *y = core.tape_y;
    *buttons = core.tape_buttons;
    return;
  }
  current();
  *x = core.mouse.x;
  *y = core.mouse.y;
  *buttons = detail::mouse_read_buttons();
  detail::tape_mouse(x, y, buttons);
}

void mouse_position(int* x, int* y) {
  if (core.tape_mouse_on) {
    *x = core.tape_x;
    *y = core.tape_y;
    return;
  }
  current();
  *x = core.mouse.x;
  *y = core.mouse.y;
  // Kept as a full reading: a button read after it sees these buttons, a click not yet used up.
  int buttons = core.mouse.buttons;
  detail::tape_mouse(x, y, &buttons);
}

void mouse_range_x(int min_x, int max_x) {
  current();
  // Limits given the wrong way round are accepted: 500, 100 means 100 to 500. This also keeps min
  // <= max for the clamps here and in mouse_place_pixels.
  if (min_x > max_x) std::swap(min_x, max_x);
  core.mouse.min_x = std::clamp(min_x, 0, 639);
  core.mouse.max_x = std::clamp(max_x, 0, 639);
  // The pointer is pulled into the new range at once, not at the next movement.
  core.mouse.x = std::clamp(core.mouse.x, core.mouse.min_x, core.mouse.max_x);
}

void mouse_range_y(int min_y, int max_y) {
  current();
  if (min_y > max_y) std::swap(min_y, max_y);
  core.mouse.min_y = std::clamp(min_y, 0, 199);
  core.mouse.max_y = std::clamp(max_y, 0, 199);
  core.mouse.y = std::clamp(core.mouse.y, core.mouse.min_y, core.mouse.max_y);
}

namespace detail {

// Does the work of fopen in two steps, so that the opened file can be checked before a stream is
// made of it. The caller owns the result and closes it with fclose, which closes the descriptor
// too.
std::FILE* open_regular(const char* dos_path, const char* mode) {
  int flags = 0;
  bool update = mode && std::strchr(mode, '+');
  switch (mode ? mode[0] : '\0') {
    case 'r':
      flags = update ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  // Opened without waiting: a named pipe or a device in a file's place must not hold the
  // game at its open. Only a regular file is a file, as on DOS: anything else, a directory
  // included, is a file that cannot be opened.
  int fd = ::open(unix_path(dos_path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int why = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ::close(fd);
    // Set after the close, which could change errno itself.
    errno = why;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

}  // namespace detail

std::FILE* open_file(const char* dos_path, const char* mode) {
  std::FILE* f = nullptr;
  // The tape is asked first; when it returns true its answer stands, even if f is null.
  if (detail::tape_open(dos_path, mode, &f)) return f;
  f = detail::open_regular(dos_path, mode);
  // Told about failed opens too, with f null.
  detail::tape_opened(dos_path, mode, f);
  return f;
}

// Writes a temporary beside the file, flushes it to disk and renames it over the old one, so a
// break halfway leaves the old file whole. Writing in place is only the fallback for an existing
// file.
bool save_file(const char* dos_path, const void* bytes, size_t size) {
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  // Links are followed before the temporary is named, so it lies in the real file's directory;
  // rename cannot cross file systems.
  std::string path = follow_links(unix_path(dos_path));
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string temp = path + ".new";

  struct stat old {};
  bool had_file = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // A temporary a killed save left behind goes first; a directory there stays and fails us.
  struct stat left {};
  if (::lstat(temp.c_str(), &left) == 0 && !S_ISDIR(left.st_mode)) ::unlink(temp.c_str());
  // O_EXCL refuses a name that is already in use, so this save does not write into another one's
  // temporary.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return had_file && refused_by_directory(errno) && write_in_place(path, data, size);
  }
  // The temporary's mode comes from the umask, so the old file's permission bits are carried over.
  bool ok = !had_file || ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && write_all(fd, data, size) && ::fsync(fd) == 0;
  // Still our temporary under its name, not one another save made meanwhile.
  struct stat mine {};
  struct stat named {};
  ok = ok && ::fstat(fd, &mine) == 0 && ::lstat(temp.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
       mine.st_dev == named.st_dev;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    sync_dir(dir);
    return true;
  }
  // Kept before unlink can overwrite it.
  int error = errno;
  ::unlink(temp.c_str());
  // ok is still true only if the data went out well and just the rename failed. After a write
  // error the old file is left alone.
  return ok && had_file && refused_by_directory(error) && write_in_place(path, data, size);
}

// Returns bare names without their directory, in a fixed order. MAPS\*.MAP is split into directory
// MAPS and pattern *.MAP.
std::vector<std::string> find_files(const char* dos_pattern) {
  std::vector<std::string> names;
  if (detail::tape_listing(&names)) return names;
  std::string path = unix_path(dos_pattern);
  size_t slash = path.rfind('/');
  std::string dir(slash == std::string::npos ? std::string_view(".")
                  : slash == 0               ? std::string_view("/")
                                             : std::string_view(path).substr(0, slash));
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);

  DIR* d = opendir(dir.c_str());
  if (!d) {
    // A directory that cannot be opened is recorded as an empty list, so the tape gets an entry
    // for this call too.
    detail::tape_listed(names);
    return names;
  }
  while (dirent* entry = readdir(d)) {
    std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!wildcard_match(pattern, name)) continue;
    std::string full = dir;
    full += '/';
    full.append(name);
    // stat follows links, so a link to a regular file is listed and a directory is not.
    if (!file_exists(full)) continue;
    names.emplace_back(name);
  }
  closedir(d);
  // readdir gives no fixed order, so names are sorted without regard to case, a shorter name
  // before a longer one that starts with it. Names differing only in case fall back to byte order,
  // A.MAP before a.map.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      char ca = ascii_lower(a[i]), cb = ascii_lower(b[i]);
      if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
  detail::tape_listed(names);
  return names;
}

// Relative arguments count from where the program was started, since enter_game_dir may have moved
// since: demo.txt with start directory /work gives /work/demo.txt.
std::string argument_path(const std::string& path) {
  if (path.empty() || path[0] == '/' || core.start_dir.empty()) return path;
  return core.start_dir + "/" + path;
}

void console_write(const char* text) {
  std::fputs(text, stdout);
  // Without the flush, text sent to a pipe or file could sit in the buffer.
  std::fflush(stdout);
}

uint32_t random_seed() { return core.seed; }

void set_maps_dir(const std::string& dir) { maps_dir = dir; }

std::string make_private_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvor-XXXXXX";
  // mkdtemp writes the final name over the six X, so it needs a writable buffer ending in zero. On
  // failure the result is empty, which remove_private_dir accepts as nothing to do.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return std::string(buf.data());
}

void remove_private_dir(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ignored;
  // The overload with an error code reports failures there instead of throwing them, so what
  // cannot be deleted is simply left.
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace machine
