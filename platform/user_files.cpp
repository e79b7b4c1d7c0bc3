// The user's places: the game directory when it is writable, the XDG directories otherwise.
#include "user_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace machine {

namespace {

// The game directory itself, where a plain name is the file beside the game.
const std::string kHere(1, '.');

std::string user;
std::string pictures;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; true when the directory is there at the end.
bool make_dirs(const std::string& path) {
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return is_dir(path);
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs; "" when not given there.
std::string pictures_from_user_dirs(const std::string& config_home, const std::string& home) {
  std::ifstream in(config_home + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // Only an absolute path is taken; anything else in the file is not ours to expand.
    return value.empty() || value[0] != '/' ? "" : value;
  }
  return "";
}

}  // namespace

namespace detail {

void choose_user_dirs() {
  if (::access(".", W_OK) == 0) {
    user = kHere;
    pictures = kHere;
    return;
  }
  std::string home = env("HOME");
  std::string config_home = env("XDG_CONFIG_HOME");
  if (config_home.empty() || config_home[0] != '/') config_home = home.empty() ? "" : home + "/.config";
  user = config_home.empty() ? kHere : config_home + "/kvor";
  if (!make_dirs(user)) user = kHere;
  pictures = env("XDG_PICTURES_DIR");
  if (pictures.empty() || pictures[0] != '/') pictures = pictures_from_user_dirs(config_home, home);
  if (pictures.empty() || !make_dirs(pictures)) pictures = user;
}

}  // namespace detail

const std::string& user_dir() { return user.empty() ? kHere : user; }
const std::string& pictures_dir() { return pictures.empty() ? user_dir() : pictures; }
std::string user_path(const std::string& name) { return user_dir() == kHere ? name : user_dir() + "/" + name; }

}  // namespace machine
