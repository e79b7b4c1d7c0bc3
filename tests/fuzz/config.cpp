// kvor.cfg: a save after a load gives the values before the load overlaid with the bytes
// read, the 65 bytes in their order; the file is closed again and no temporary is left.
#include "flow/config.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "harness.h"
#include "state.h"

namespace {

constexpr size_t kBytes = 65;

// What savecfg writes, read back.
size_t saved(uint8_t* out) {
  std::FILE* f = std::fopen("kvor.cfg", "rb");
  FUZZ_CHECK(f != nullptr);
  size_t n = std::fread(out, 1, kBytes + 1, f);
  std::fclose(f);
  return n;
}

bool only_the_file_left() {
  struct stat st {};
  return ::stat("kvor.cfg.new", &st) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::scratch_dir();
  // The bytes of the values before the file is read, as the save would write them.
  reset_settings();
  std::remove("kvor.cfg");
  FUZZ_CHECK(savecfg() == 1);
  uint8_t start[kBytes + 1];
  FUZZ_CHECK(saved(start) == kBytes);

  fuzz::write_file("kvor.cfg", data, size);
  reset_settings();
  int descriptors = fuzz::open_descriptors();
  loadcfg();
  FUZZ_CHECK(fuzz::open_descriptors() == descriptors);
  FUZZ_CHECK(savecfg() == 1);
  FUZZ_CHECK(fuzz::open_descriptors() == descriptors);
  FUZZ_CHECK(only_the_file_left());

  uint8_t want[kBytes];
  std::memcpy(want, start, kBytes);
  if (size > 0) std::memcpy(want, data, size < kBytes ? size : kBytes);
  uint8_t got[kBytes + 1];
  FUZZ_CHECK(saved(got) == kBytes);
  FUZZ_CHECK(std::memcmp(got, want, kBytes) == 0);
  return 0;
}
