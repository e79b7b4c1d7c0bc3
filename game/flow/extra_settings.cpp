// kvor.ini: settings beyond kvor.cfg's 65 bytes, one `key = value` a line.
#include "flow/extra_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine.h"

// Holds the computer players' settings and the window's shape in memory and moves them to and from
// kvor.ini. One table, rebuilt by keys(), ties each key name to its variable and range; the reader
// and the writer both go through it, so a new setting needs a row there and a default. A reading
// first puts back the defaults and empties the kept lines, so it replaces what memory held instead
// of merging with it. The display functions copy the window values between these variables and the
// machine.
uint8_t Computer[3];
uint8_t ComputerLevel[3];

namespace {

constexpr const char* kFile = "kvor.ini";
constexpr size_t kMaxBytes = 64 * 1024;  // a bigger file is not ours: only its start is read
constexpr size_t kMaxLine = 200;

// Lines of keys this version does not know, kept as they were.
std::vector<std::string> kept;

// How the window was left, as the machine gives it.
int window_fullscreen, window_width, window_height, window_scale;

void set_default_window() {
  machine::DisplayPrefs d;
  window_fullscreen = d.fullscreen ? 1 : 0;
  window_width = d.width;
  window_height = d.height;
  window_scale = d.scale;
}

// A known key: its name, where its value lives (one of the two), and its range.
struct Key {
  std::string name;
  uint8_t* small;
  int* value;
  int min, max;
  int get() const { return small != nullptr ? *small : *value; }
  void set(int v) const {
    // The cast loses nothing: the rows that use small have maxima of 1 and 3, and the reader
    // checks the range before it calls set.
    if (small != nullptr)
      *small = uint8_t(v);
    else
      *value = v;
  }
};

std::vector<Key> keys() {
  std::vector<Key> k;
  for (int p = 0; p < 3; ++p) {
    std::string n = "player" + std::to_string(p + 1);
    k.push_back({n + ".computer", &Computer[p], nullptr, 0, 1});
    k.push_back({n + ".level", &ComputerLevel[p], nullptr, 0, 3});
  }
  k.push_back({"window.fullscreen", nullptr, &window_fullscreen, 0, 1});
  k.push_back({"window.width", nullptr, &window_width, machine::kMinWindowWidth, machine::kMaxWindowSide});
  k.push_back({"window.height", nullptr, &window_height, machine::kMinWindowHeight, machine::kMaxWindowSide});
  k.push_back({"window.scale", nullptr, &window_scale, 0, 2});
  return k;
}

std::string trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// A plain decimal number of at most five digits, or -1.
int number(const std::string& s) {
  // Five digits reach at most 99999, which a 32-bit int holds, so the sum below cannot overflow. A
  // sign is no digit: "-5" gives -1 as "abc" does.
  if (s.empty() || s.size() > 5) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool printable(const std::string& s) {
  // Read as unsigned so that bytes from 0x80 up pass; as a signed char they would be negative and
  // count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t') return false;
  return true;
}

}  // namespace

void set_default_extra_settings() {
  for (int p = 0; p < 3; ++p) {
    Computer[p] = 0;
    ComputerLevel[p] = 1;
  }
  set_default_window();
}

void read_extra_settings_text(const std::string& text) {
  set_default_extra_settings();
  kept.clear();
  std::vector<Key> known = keys();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine || !printable(line)) continue;  // damage: dropped
    std::string t = trimmed(line);
    // Comment lines are not kept. The writer puts its own # line first, which would otherwise pile
    // up with every save.
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = trimmed(t.substr(0, eq)), value = trimmed(t.substr(eq + 1));
    bool mine = false;
    for (const Key& k : known) {
      if (k.name != name) continue;
      mine = true;
      int v = number(value);
      // A bad value leaves what is there: the default, or the value of an earlier line with the
      // same key. With "player1.level = 2" and then "player1.level = 9", 9 is above 3 and the
      // level stays 2. The key still counts as known, so its line is not kept.
      if (v >= k.min && v <= k.max) k.set(v);
    }
    if (!mine && !name.empty()) kept.push_back(trimmed(line));
  }
}

std::string extra_settings_text() {
  std::string s = "# KVOR settings beyond kvor.cfg\n";
  for (const Key& k : keys()) s += k.name + " = " + std::to_string(k.get()) + "\n";
  for (const std::string& line : kept) s += line + "\n";
  return s;
}

namespace {

std::string file_text() {
  std::string text;
  if (std::FILE* f = machine::open_file(machine::user_path(kFile).c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while (text.size() < kMaxBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
      text.append(buf, std::min(n, kMaxBytes - text.size()));
    std::fclose(f);
  }
  return text;
}

}  // namespace

void load_extra_settings() { read_extra_settings_text(file_text()); }

void load_display_prefs() {
  read_extra_settings_text(file_text());
  machine::DisplayPrefs d;
  d.fullscreen = window_fullscreen == 1;
  d.width = window_width;
  d.height = window_height;
  d.scale = window_scale;
  machine::set_display_prefs(d);
}

int save_display_prefs() {
  // The rest of the file as it stands: the other settings are saved only when asked for.
  read_extra_settings_text(file_text());
  // Must come after the reading, which resets the window variables. That reading also replaces
  // Computer and ComputerLevel in memory, so changes not saved before this call are gone.
  machine::DisplayPrefs d = machine::display_prefs();
  window_fullscreen = d.fullscreen ? 1 : 0;
  window_width = d.width;
  window_height = d.height;
  window_scale = d.scale;
  return save_extra_settings();
}

int save_extra_settings() {
  std::string text = extra_settings_text();
  return machine::save_file(machine::user_path(kFile).c_str(), text.data(), text.size()) ? 1 : 0;
}

namespace {
// Runs before main, so the levels start at 1 and not at the zero of static storage. It stands
// below the variables it sets.
const bool initial_values_set = (set_default_extra_settings(), true);
}  // namespace
