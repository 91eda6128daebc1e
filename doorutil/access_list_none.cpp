// Access lists where the program reads none (macOS and the BSDs): the mode bits alone decide.
#include "doorutil/access_list.h"

namespace doorutil::platform {

mode_t access_mode(int, mode_t mode) {
  return mode;
}

mode_t access_mode_of_list(mode_t mode, std::string_view) {
  return mode;
}

}  // namespace doorutil::platform
