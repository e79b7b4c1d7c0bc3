// Helpers shared by the test suites.
#include "test_support.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "headless.h"

namespace fs = std::filesystem;

namespace test {

void fresh_machine(uint32_t seed) { headless::start(seed); }

// mkdtemp rewrites the X's in place, so it gets a writable, NUL-ended copy of the pattern. An
// empty string means no directory was made.
std::string temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "kvor-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return std::string(buf.data());
}

// Leaves the process inside the copy and returns the copy's path, not the directory it came from.
std::string enter_game_copy() {
  std::string dir = temp_dir();
  fs::copy(KVOR_GAME_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(fs::path(dir) / "kvor.cfg");
  enter_dir(dir);
  return dir;
}

// The old directory is read before the move so that a caller can pass it back later to return. An
// existing dir is fine.
std::string enter_dir(const std::string& dir) {
  std::string previous = fs::current_path().string();
  fs::create_directories(dir);
  fs::current_path(dir);
  return previous;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// XOR comes before the multiply, so byte order counts; the product wraps modulo 2^64.
uint64_t hash_bytes(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

bool read_indexed_png(const std::string& path, IndexedPng* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Tested before format is overwritten below, since libpng would otherwise convert a truecolour
  // file to a palette.
  if (!(image.format & PNG_FORMAT_FLAG_COLORMAP)) {
    png_image_free(&image);
    return false;
  }
  // The size macros below depend on this format: one byte a pixel, so 320 by 200 takes 64000, and
  // three bytes a colour.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  out->palette.assign(PNG_IMAGE_COLORMAP_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, out->palette.data())) return false;
  return true;
}

}  // namespace test
