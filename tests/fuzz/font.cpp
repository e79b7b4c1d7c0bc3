// The font: any header is read without a read outside the data, the result says what
// was taken, and drawing any text anywhere writes only its colour into its own surface.
#include <cstring>

#include "harness.h"
#include "virtual/virtual.h"

namespace {

Surface target;
Surface neighbour;  // a surface no drawing names; it must keep its bytes

constexpr int kHeader = 1062;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file("fuzz.fnt", data, size);
  static FONT font{};  // loaded again and again, as the game may; nothing may leak
  int descriptors = fuzz::open_descriptors();
  int result = loadfont(&font, "fuzz.fnt");
  FUZZ_CHECK(fuzz::open_descriptors() == descriptors);

  bool is_font = size >= kHeader && std::memcmp(data, "FNT", 3) == 0;
  if (!is_font) {
    FUZZ_CHECK(result == -1);
  } else {
    int32_t announced = int32_t(uint32_t(data[29]) | uint32_t(data[30]) << 8 | uint32_t(data[31]) << 16 |
                                uint32_t(data[32]) << 24);
    bool fits = announced >= 0 && announced <= 65535 && size_t(announced) <= size - kHeader;
    FUZZ_CHECK(result == (fits ? 1 : -2));
    if (fits) {
      FUZZ_CHECK(font.datapointer != nullptr);
      FUZZ_CHECK(font.loaded == uint32_t(announced));
      FUZZ_CHECK(std::memcmp(font.datapointer, data + kHeader, font.loaded) == 0);
    }
  }
  if (result != 1) FUZZ_CHECK(font.datapointer == nullptr && font.loaded == 0);

  // Every byte value, drawn at the corners, the middle and far outside the screen.
  char text[256];
  for (int c = 1; c < 256; ++c) text[c - 1] = char(c);
  text[255] = '\0';
  std::memset(neighbour, 0x5A, sizeof neighbour);
  const int places[][2] = {{0, 0}, {160, 100}, {318, 198}, {-40, -9}, {32000, 100}, {-32768, 32767}};
  for (auto [x, y] : places) {
    std::memset(target, 0, sizeof target);
    putstr(&font, x, y, text, 7, segment_of(target));
    for (uint8_t b : target) FUZZ_CHECK(b == 0 || b == 7);
    (void)strwidth(&font, text);
  }
  for (uint8_t b : neighbour) FUZZ_CHECK(b == 0x5A);
  return 0;
}
