// Map files: whatever the bytes, every count, coordinate and the name stay in range,
// nothing outside the map's entries changes, and the file is closed again.
#include <cstring>

#include "harness.h"
#include "state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file("fuzz.map", data, size);
  reset_state();
  // Marks that no reader may touch: the outer walls and the entries after the mines.
  for (int i = 0; i < 4; ++i) wall[i].create(int16_t(-i), int16_t(-1), int16_t(999), int16_t(-7));
  const Wall outer[4] = {wall[0], wall[1], wall[2], wall[3]};
  const MAP before = Map;

  int descriptors = fuzz::open_descriptors();
  createmap("fuzz.map");
  FUZZ_CHECK(fuzz::open_descriptors() == descriptors);

  FUZZ_CHECK(std::memcmp(outer, wall, sizeof outer) == 0);
  bool header = size >= 12 && std::memcmp(data, "KVOR 1.0 MAP", 12) == 0;
  if (!header) {
    FUZZ_CHECK(std::memcmp(&before, &Map, sizeof Map) == 0);
    for (int i = 4; i < MAXWALLS; ++i) FUZZ_CHECK(wall[i].kaytossa == 0);
    for (const Pensas& p : pensas) FUZZ_CHECK(p.kaytossa == 0);
    return 0;
  }

  FUZZ_CHECK(std::memchr(Map.name, '\0', sizeof Map.name) != nullptr);
  FUZZ_CHECK(std::strlen(Map.name) <= 39);
  FUZZ_CHECK(Map.surface <= 2);
  for (auto [x, y] : {std::pair{Map.p1x, Map.p1y}, {Map.p2x, Map.p2y}, {Map.p3x, Map.p3y}}) {
    // A player line never seen keeps the reset's zeros.
    FUZZ_CHECK(x >= 0 && x <= 300);
    FUZZ_CHECK((y >= 25 && y <= 179) || (x == 0 && y == 0));
  }
  FUZZ_CHECK(Map.walls <= 35);
  FUZZ_CHECK(Map.bushes <= 40);
  FUZZ_CHECK(Map.mines <= 20);

  // The entries in use come first, each inside the field.
  bool gap = false;
  for (int i = 4; i < MAXWALLS; ++i) {
    const Wall& w = wall[i];
    if (!w.kaytossa) {
      gap = true;
      continue;
    }
    FUZZ_CHECK(!gap);
    FUZZ_CHECK(w.x >= 0 && w.x <= 319 && w.x2 >= 0 && w.x2 <= 319);
    FUZZ_CHECK(w.y >= 25 && w.y <= 199 && w.y2 >= 25 && w.y2 <= 199);
  }
  gap = false;
  for (const Pensas& p : pensas) {
    if (!p.kaytossa) {
      gap = true;
      continue;
    }
    FUZZ_CHECK(!gap && p.kaytossa == 1);
    FUZZ_CHECK(p.x >= 0 && p.x <= 299 && p.y >= 25 && p.y <= 199);
  }
  for (const Miina& m : miina) FUZZ_CHECK(m.kaytossa == 0);  // mines are placed by the round, not read
  return 0;
}
