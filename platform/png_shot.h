// Screenshots: the shown screen as a 320 x 200 PNG with an 8-bit colour table.
#pragma once

#include <cstdint>
#include <string>

namespace png_shot {

// A 6-bit DAC component as 8 bits: v * 4 + v / 16, so 0 stays 0 and 63 becomes 255.
constexpr uint8_t widen(uint8_t v) { return static_cast<uint8_t>(v * 4 + v / 16); }

// Writes 320 x 200 pixel values (screen bytes) with the 256-entry table of `dac`
// (768 six-bit components, red, green, blue). The file holds nothing that changes
// between runs, so the same screen gives the same bytes. False when it cannot be written.
bool write(const std::string& path, const uint8_t* pixels, const uint8_t* dac);

}  // namespace png_shot
