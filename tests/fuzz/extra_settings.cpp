// kvor.ini: whatever the text, every setting ends in its range, and what is written reads
// back to the same settings and the same text, so a damaged file heals at its first save.
#include <cstdint>
#include <string>

#include "flow/extra_settings.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_extra_settings_text(std::string(reinterpret_cast<const char*>(data), size));
  for (int p = 0; p < 3; ++p) {
    FUZZ_CHECK(Computer[p] <= 1);
    FUZZ_CHECK(ComputerLevel[p] <= 3);
  }
  std::string written = extra_settings_text();
  uint8_t computer[3], level[3];
  for (int p = 0; p < 3; ++p) computer[p] = Computer[p], level[p] = ComputerLevel[p];
  read_extra_settings_text(written);
  for (int p = 0; p < 3; ++p) {
    FUZZ_CHECK(Computer[p] == computer[p]);
    FUZZ_CHECK(ComputerLevel[p] == level[p]);
  }
  FUZZ_CHECK(extra_settings_text() == written);
  return 0;
}
