// What the data builders share.
#include "common.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace data {

// Flips pictures to bottom-up order, sets palette entries and moves whole files between disk and
// byte vectors. Builders gather their pieces with append and pass the result to write_output,
// which replaces an earlier file of that name. A file that can't be opened ends in a
// std::runtime_error naming it.
std::vector<uint8_t> Picture::bottom_first() const {
  std::vector<uint8_t> out;
  out.reserve(pixels.size());
  for (int y = height - 1; y >= 0; --y)
    out.insert(out.end(), pixels.begin() + size_t(y) * width, pixels.begin() + size_t(y + 1) * width);
  return out;
}

// The index is not checked and must lie in 0 to 255; each component keeps its low 8 bits.
void Palette::set(int index, int r, int g, int b) {
  rgb[index * 3] = uint8_t(r);
  rgb[index * 3 + 1] = uint8_t(g);
  rgb[index * 3 + 2] = uint8_t(b);
}

std::string read_source(const Paths& paths, const std::string& relative) {
  std::ifstream in(paths.source + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + paths.source + "/" + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_output(const Paths& paths, const std::string& relative, const std::vector<uint8_t>& bytes) {
  std::filesystem::path path = std::filesystem::path(paths.output) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open leaves the stream in a failed state, so this test catches that as well.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace data
