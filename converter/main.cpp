// chainconv: reads a WWIV CHAIN.TXT and writes one drop file.
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "doorutil/platform.h"

int main(int argc, char** argv) {
  doorutil::platform::init_process();
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  doorutil::SystemTerminal terminal;
  return terminal.finish(converter::run(args, terminal));
}
