// The SDL machine: a window that shows screen memory, keys by position, the mouse, wall-clock time.
#include "machine_core.h"

namespace machine::detail {

Backend* open_sdl_machine(std::string* error) {
  *error = "the window is not available yet";
  return nullptr;
}

}  // namespace machine::detail
