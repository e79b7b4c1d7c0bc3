// The PC the game runs on: screen memory, palette, retrace, timer, keyboard, mouse, delays, files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "user_files.h"

namespace machine {

// Start-up from the command line: `kvor [--headless --script FILE] [--seed N]
// [--fullscreen] [--window WxH] [--scale sharp|nearest|integer]`.
// Chooses the SDL or the headless machine, the game directory (the current directory
// if it holds system.fnt, otherwise the executable's), the random seed and the display.
// Returns false when the program must end at once; *status is then its exit status
// (1: no display, 2: bad arguments or a bad script line, with one line on stderr, then
// the usage for a bad argument).
bool start(int argc, char** argv, int* status);

// The machine's options, one line each ("  --seed N   ..."), for the program's --help.
std::string option_help();
// After start() of the headless machine without a script: it stays open until
// request_close(), for a game fed by something other than a script.
void keep_open();

// Releases the window at program end, and ends a recording or a playback. Called once,
// after the closing message.
void stop();

// Thrown once, from poll(), delay_ms() or wait_retrace(), when the window was closed,
// on Ctrl-C or SIGTERM, or when a headless script has ended. The program then shuts
// down as Esc from the main menu does; later calls do not throw again.
struct WindowClosed {};

// ---- Video: mode 13h ------------------------------------------------------------

constexpr uint16_t kScreenHandle = 0xA000;
constexpr int kSurfaceBytes = 65536;  // every surface, so 16-bit offsets stay inside
constexpr int kShownBytes = 64000;

// Screen memory at segment 0xA000: 65536 bytes, of which the first 64000 are shown.
uint8_t* screen_memory();

// BIOS mode switches. Graphics mode clears screen memory; text mode stops showing it.
void set_graphics_mode();
void set_text_mode();

// The VGA DAC: 256 entries of 6-bit red, green and blue (values are masked to 0-63).
void set_palette_entry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
void get_palette_entry(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b);
void set_colour_mask(uint8_t mask);  // port 0x3C6; 0xFF shows pixel values as they are

// Returns at the start of the next vertical retrace, 70.086 times a second. Sleeps.
void wait_retrace();

// ---- Time and input -------------------------------------------------------------

// Sleeps ms milliseconds while input and timer ticks keep arriving.
void delay_ms(int ms);

// Delivers the keyboard bytes and timer ticks that are due to the installed interrupt
// handlers. Called at every read of the key table, of the mouse and of the keyboard
// port, so no polling loop can starve the machine; the SDL machine sleeps briefly here
// when the game is only waiting, the headless machine advances virtual time a little.
void poll();
// Called by the key table right after its poll, as the game reads a key: in the SDL
// machine a key let go before the game has read the table twice and 20 ms have passed
// stays down until then, as a click does (a quick tap, xdotool's `key`).
void key_read();

// Interrupt vectors 9 (keyboard, IRQ 1) and 0x1C (user timer tick, 1193182 / 65536 Hz).
// A handler takes no arguments; the keyboard handler reads its byte with keyboard_port().
using InterruptHandler = void (*)();
constexpr int kKeyboardVector = 0x09;
constexpr int kTimerVector = 0x1C;
InterruptHandler get_vector(int vector);
void set_vector(int vector, InterruptHandler handler);

// The latest byte of the keyboard controller (port 0x60): set-1 make codes 0x01-0x7F,
// break codes with 0x80 added, 0xE0 / 0xE1 prefixes before extended keys.
uint8_t keyboard_port();

// ---- Mouse driver (INT 33h) -----------------------------------------------------

// Function 0: pointer hidden (level -1), at the centre, free over the whole screen.
void mouse_reset();
void mouse_show();  // function 1: level + 1, at most 0; the pointer is drawn at level 0
void mouse_hide();  // function 2: level - 1
int mouse_level();
// Function 3: x in driver units 0-639 (two per screen column), y 0-199,
// buttons bit 0 left, bit 1 right, bit 2 middle. A button pressed and let go before
// this was asked still reads as down once, so no click is lost.
void mouse_state(int* x, int* y, int* buttons);
// The position alone; it leaves such a click for the next mouse_state.
void mouse_position(int* x, int* y);
// Functions 7 and 8: confine the pointer (x in driver units).
void mouse_range_x(int min_x, int max_x);
void mouse_range_y(int min_y, int max_y);

// ---- Gamepads -------------------------------------------------------------------

// The six controls of a battle as a pad holds them for player 1-3 (pad 1, 2, 3 in the
// order they were plugged in): d-pad or left stick for the directions, A fires, a
// shoulder button or X is the cannon. 0 for a player without a pad. Start on a pad
// reaches the game as the Space key.
constexpr uint8_t kPadForward = 1;
constexpr uint8_t kPadBack = 2;
constexpr uint8_t kPadLeft = 4;
constexpr uint8_t kPadRight = 8;
constexpr uint8_t kPadCannon = 16;
constexpr uint8_t kPadFire = 32;
uint8_t gamepad_controls(int player);
// The keys of player 1-3 (forward, back, left, right, cannon, fire, as set-1 make codes):
// that player's pad then holds them, as if they were held on the keyboard.
void set_pad_keys(int player, const int16_t codes[6]);

// ---- Display and the user's files ------------------------------------------------

// How the window shows the game: fullscreen (the desktop's size) or a window of
// width x height, and the scale (video.h: 0 sharp, 1 nearest, 2 integer).
struct DisplayPrefs {
  bool fullscreen = false;
  int width = 960;
  int height = 720;
  int scale = 0;
};
constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
constexpr int kMaxWindowSide = 16384;

// What the program remembered of the last run. Before start() it sets how the window
// opens; after it, the open window follows. What the command line gave stays as given;
// values out of range become the defaults.
void set_display_prefs(const DisplayPrefs& prefs);
// What is current: the mode, the scale and the window's size (in fullscreen the size it
// had and gets back). For the program to save at exit.
DisplayPrefs display_prefs();

// Where screenshots (PrintScreen: kvor0001.png, ...) are written; pictures_dir() (user_files.h)
// unless told otherwise.
void set_user_dir(const std::string& dir);

// ---- Files and console ----------------------------------------------------------

// Opens a file of the game directory by its DOS path ("gfx\\tausta.gfx"), mode as fopen's.
// Never waits: anything but a regular file (a directory, a named pipe, a socket, a device)
// is a file that cannot be opened, and gives nullptr.
std::FILE* open_file(const char* dos_path, const char* mode);

// Writes a whole file (a DOS path, as open_file takes) so that a crash or a power cut at
// any moment leaves either the old bytes or the new, never a mix: into "<name>.new" beside
// it, flushed to disk, renamed over the file, the directory flushed. A temporary left by
// a killed save is removed first and never read. Keeps the file's mode; a symlink is
// written through to its target and stays. Where the directory takes no new file but
// the file itself is writable, writes the file in place. Every file the game writes
// goes through here. False when the new bytes could not be put in place (the old stay).
bool save_file(const char* dos_path, const void* data, size_t size);

// DOS find-first / find-next for a pattern such as "maps\\*.map": the names (without
// directory) of the regular, non-hidden files that match, ignoring case, sorted by
// name ignoring ASCII case, ties broken bytewise.
std::vector<std::string> find_files(const char* dos_pattern);

// A path the user gave on the command line, for opening from the game directory:
// a relative path is taken from the directory the program was started in.
std::string argument_path(const std::string& path);
// Where "maps\\..." paths lead: a directory of their own (an online game's maps, sent
// by its host), or the game directory's maps/ again with an empty string.
void set_maps_dir(const std::string& dir);

// A new empty directory of this run's own under the system's temporary place, and its
// removal with the files in it. Empty when none could be made.
std::string make_private_dir();
void remove_private_dir(const std::string& dir);

// Text written on the text screen after leaving graphics mode (stdout).
void console_write(const char* text);

// The seed for the game's random generator: --seed N, or the time of day.
uint32_t random_seed();

// The directory the program was started in (start-up then enters the game directory).
std::string start_dir();

// Seconds of the host's monotonic clock, for measuring how fast something ran.
double wall_seconds();

// Closes the window as its close button does: the next poll, delay or retrace wait
// throws WindowClosed.
void request_close();

// ---- Recording and playing back what the machine told the game --------------------
//
// Every call the game makes to poll(), delay_ms() and wait_retrace() is counted. A tape
// holds each keyboard byte, timer tick, changed mouse reading and window close with the
// count of the call it came in, every answer of find_files, and the bytes of the files
// the game chose to keep; fed the same, the game makes the same calls and frames.

struct TapeEvent {
  enum Kind : uint8_t { kKey = 0, kTick = 1, kMouse = 2, kClose = 3 };
  uint64_t call = 0;
  Kind kind = kKey;
  uint8_t byte = 0;     // kKey: the keyboard byte
  uint16_t x = 0;       // kMouse: driver units 0-639
  uint8_t y = 0;        //   0-199
  uint8_t buttons = 0;  //   bits 0-2
};

struct TapeFile {
  std::string path;  // the DOS path the game opened for reading
  bool found = false;
  std::string bytes;
};

struct Tape {
  uint32_t seed = 0;
  uint64_t calls = 0;                              // counted calls of the whole session
  std::vector<TapeEvent> events;                   // in the order they came
  std::vector<std::vector<std::string>> listings;  // find_files answers, in order
  std::vector<TapeFile> files;                     // reads of kept files, in order
};

// Which files (DOS paths) a tape keeps: the user's, not the game's own data.
using KeptFile = bool (*)(const char* dos_path);

// Records into *tape from now on (the seed included) until stop_recording().
void start_recording(Tape* tape, KeptFile kept);
void stop_recording();
bool recording();
// The calls counted since start-up.
uint64_t calls();

// Instead of start(): plays `tape` back (it must outlive the playback). Headless as fast
// as it goes, or in a window paced as recorded, where Esc leaves, Space pauses and a held
// right arrow runs four times as fast. False with *error when no window can be opened.
bool start_playback(const Tape* tape, KeptFile kept, bool window, std::string* error);
bool playing_back();
// False only in a headless playback: nobody sees the screen, so a frame need not be copied
// onto it. Nothing the game computes reads the screen back.
bool shows_frames();

enum class PlaybackEnd {
  kFinished,   // every call and event of the tape, no more
  kOutOfStep,  // the game asked for what the tape does not hold, or ended before it
  kLeft,       // the viewer left (Esc or the window closed)
};
// After the game has shut down: how the playback ended.
PlaybackEnd playback_end();

}  // namespace machine
