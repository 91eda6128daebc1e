// A terminal that records what the console sends to standard output and to the screen.
#pragma once

#include <string>
#include <vector>

#include "doorutil/console.h"

namespace testing_support {

struct ScreenWrite {
  doorutil::ScreenAttr attr;
  std::string text;
  bool operator==(const ScreenWrite&) const = default;
};

class RecordingTerminal : public doorutil::Terminal {
 public:
  void write_stdout(std::string_view bytes) override { stdout_bytes += bytes; }
  void write_screen(doorutil::ScreenAttr attr, std::string_view text) override {
    screen.push_back({attr, std::string(text)});
  }

  std::string stdout_bytes;
  std::vector<ScreenWrite> screen;
};

}  // namespace testing_support
