// Palettes and pictures at every offset and size the game reads them: the bytes taken
// are the file's bytes there, as many as the file holds, and nothing past the size.
// The input is a length and a pattern: the file is `length` bytes of the pattern
// repeated, so a small input stands for a picture file of any size.
#include <cstring>
#include <vector>

#include "harness.h"
#include "virtual/virtual.h"

namespace {

struct Use {
  long offset;
  long size;
};

// Every read the game makes of a picture or palette file, by where and how much.
std::vector<Use> game_uses() {
  std::vector<Use> uses = {{0, 64000},
                           {64000, 64000},
                           {128000, 2520},                      // title, menu, about strip
                           {0, 24500},                          // settings panel
                           {0, 400}};                           // the bush
  for (long p = 0; p < 3; ++p) uses.push_back({p * 400, 400});  // setup tanks
  for (long ground = 0; ground < 3; ++ground) uses.push_back({ground * 64000, 64000});
  for (long type : {0, 1, 2, 255})  // a tank type is a byte of kvor.cfg
    for (long d = 0; d < 24; ++d) uses.push_back({type * 9600 + d * 400, 400});
  for (long d = 0; d < 24; ++d) uses.push_back({d * 256, 256});  // cannons
  return uses;
}

constexpr long kLongestFile = 200000;
constexpr uint8_t kUntouched = 0xC3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  long length =
      long(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24) %
      (kLongestFile + 1);
  const uint8_t* pattern = data + 4;
  size_t period = size - 4;
  if (period == 0) length = 0;
  std::vector<uint8_t> file(static_cast<size_t>(length));
  for (long i = 0; i < length; ++i) file[size_t(i)] = pattern[size_t(i) % period];
  fuzz::write_file("fuzz.gfx", file.data(), file.size());

  static const std::vector<Use> uses = game_uses();
  static std::vector<uint8_t> buffer(65536 + 64);
  static const std::vector<uint8_t> untouched(buffer.size(), kUntouched);
  auto rest_untouched = [&](long from) {
    return std::memcmp(buffer.data() + from, untouched.data(), buffer.size() - size_t(from)) == 0;
  };
  int descriptors = fuzz::open_descriptors();
  for (const Use& use : uses) {
    std::memset(buffer.data(), kUntouched, buffer.size());
    loadraw("fuzz.gfx", buffer.data(), use.offset, use.size);
    long held = length > use.offset ? length - use.offset : 0;
    long taken = held < use.size ? held : use.size;
    FUZZ_CHECK(taken == 0 || std::memcmp(buffer.data(), file.data() + use.offset, size_t(taken)) == 0);
    FUZZ_CHECK(rest_untouched(taken));
  }
  std::memset(buffer.data(), kUntouched, buffer.size());
  loadpalette("fuzz.gfx", buffer.data());
  long taken = length < 768 ? length : 768;
  FUZZ_CHECK(taken == 0 || std::memcmp(buffer.data(), file.data(), size_t(taken)) == 0);
  FUZZ_CHECK(rest_untouched(taken));
  FUZZ_CHECK(fuzz::open_descriptors() == descriptors);
  return 0;
}
