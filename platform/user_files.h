// Where the user's own files live: beside the game, or in the XDG places when installed.
#pragma once

#include <string>

namespace machine {

// The directory of the user's files: settings, replays and the second settings file.
// The game directory when it is writable (run from the build, as the game always lived),
// otherwise $XDG_CONFIG_HOME/kvor or ~/.config/kvor, made when missing. Decided once, at
// start-up, after the game directory has been entered.
const std::string& user_dir();
// The directory screenshots go to: the game directory when it is writable, otherwise
// XDG_PICTURES_DIR (from the environment or ~/.config/user-dirs.dirs) or user_dir().
const std::string& pictures_dir();
// A file of the user's directory by name ("kvor.cfg" stays "kvor.cfg" beside the game).
std::string user_path(const std::string& name);

namespace detail {
// Chooses both places for the current directory (the game directory) and the environment.
void choose_user_dirs();
}  // namespace detail

}  // namespace machine
