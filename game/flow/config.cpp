// kvor.cfg: the settings as 65 raw little-endian bytes in a fixed order.
#include "flow/config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "machine.h"
#include "state.h"

namespace {

constexpr const char* kConfigFile = "kvor.cfg";

// One field of the file: where its bytes live in memory and how many there are.
struct Field {
  void* value;
  size_t size;
};

// The layout: each field right after the previous one. Waitretrace comes before Showrefresh.
template <typename Visit>
void for_each_field(Visit visit) {
  visit(Field{&Playmode, 1});
  visit(Field{&Rounds, 1});
  visit(Field{&Selectedmap, 1});
  visit(Field{&Randommap, 1});
  visit(Field{&Fastbullets, 1});
  visit(Field{&Bulletspeed, 1});
  visit(Field{&Player3, 1});
  visit(Field{&Waitretrace, 1});
  visit(Field{&Showrefresh, 1});
  visit(Field{&Maxammo, 1});
  visit(Field{&Maxrange, 2});
  visit(Field{&Kimmotus, 1});
  visit(Field{&Suicide, 1});
  visit(Field{&Usemine, 1});
  visit(Field{&Usebush, 1});
  for (int16_t* keys : {up, dn, lf, rg, tr, sh})
    for (int i = 0; i < 3; ++i) visit(Field{&keys[i], 2});
  for (int i = 0; i < 3; ++i) visit(Field{&Energia[i], 2});
  for (int i = 0; i < 3; ++i) visit(Field{&Tanktype[i], 1});
  for (int i = 0; i < 3; ++i) visit(Field{&Weapon[i], 1});
  visit(Field{&SaveSettings, 1});
}

// Little-endian bytes of a field, whatever the host's order.
void to_bytes(const Field& f, uint8_t* out) {
  if (f.size == 1) {
    out[0] = *static_cast<uint8_t*>(f.value);
  } else {
    uint16_t v = uint16_t(*static_cast<int16_t*>(f.value));
    out[0] = uint8_t(v & 0xFF);
    out[1] = uint8_t(v >> 8);
  }
}

void from_bytes(const Field& f, const uint8_t* in) {
  if (f.size == 1)
    *static_cast<uint8_t*>(f.value) = in[0];
  else
    *static_cast<int16_t*>(f.value) = int16_t(uint16_t(in[0] | (in[1] << 8)));
}

}  // namespace

void loadcfg() {
  if (std::FILE* f = machine::open_file(machine::user_path(kConfigFile).c_str(), "rb")) {
    // Taken as it is, field by field: a short file sets what it holds and keeps the rest.
    // An odd byte left for a 16-bit field sets its low byte, as a partial read did.
    for_each_field([f](const Field& field) {
      uint8_t bytes[2];
      to_bytes(field, bytes);
      if (std::fread(bytes, 1, field.size, f) > 0) from_bytes(field, bytes);
    });
    std::fclose(f);
  } else {
    set_default_settings();
  }
  setplayerkeys();
}

int savecfg() {
  uint8_t bytes[65];
  size_t n = 0;
  for_each_field([&](const Field& field) {
    to_bytes(field, bytes + n);
    n += field.size;
  });

  // Unlike the original, a failed write is reported, and never leaves half a file.
  return machine::save_file(machine::user_path(kConfigFile).c_str(), bytes, n) ? 1 : 0;
}
