// chainconv: reads one drop file and writes another, or explains it.
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "doorutil/platform.h"

int main(int argc, char** argv) {
  doorutil::platform::init_process();
  const std::vector<std::string> owned = doorutil::platform::arguments(argc, argv);
  const std::vector<std::string_view> args(owned.begin(), owned.end());
  doorutil::SystemTerminal terminal;
  return terminal.finish(converter::run(args, terminal));
}
