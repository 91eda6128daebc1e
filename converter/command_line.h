// The command line: the switches and long options of one run, read in one pass into its
// configuration, or the failure that ends the run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/failure.h"
#include "doorutil/layouts.h"
#include "doorutil/run_config.h"

namespace converter {

using doorutil::Action;
using doorutil::RunConfig;
using doorutil::RunMode;

// A command line read: the configuration, and the failure that ends the run, if any. What was
// read before a failure still counts: --log logs the run, and an /A before a bad /N or /F shows
// its message in ANSI mode.
struct CommandLine {
  RunConfig config;
  std::optional<doorutil::Failure> failure;
  // The failure is a bad long option or a switch not found: reported before /A takes effect,
  // and only on the screen while explaining.
  bool before_switches = false;
  // How many of the arguments are chainconv's own: all but a door's command after --run's "--"
  // and that "--".
  std::size_t own = 0;
};

// How arguments that start with "/" are told from paths.
struct SwitchRules {
  // Absolute paths begin with "/" here: such an argument that names an existing file, or that
  // holds a "/" after its letter, is a path (a plain argument). /I and /O whose directory begins
  // with "/" or "." stay switches, and "/I/" and "/O/" name the root directory.
  bool slash_paths = false;
  bool (*exists)(std::string_view path) = nullptr;
};

// Reads the arguments (without the program name): the long options first, left to right, the
// first bad one ending the run; then the switches, left to right, where /H, /?, --help,
// --version, a plain argument (kSwitchNotFound), a bad /N (kBadNode) or a bad /F
// (kBadInputKind) ends the walk at once. A --layout beside an output kind is kBothLayouts.
// With --run, the arguments after the next "--" are the door's command, and are not read.
CommandLine parse_command_line(std::span<const std::string_view> args,
                               const SwitchRules& rules = {});

// --comm's value connect:PORT, connect:ADDRESS:PORT or connect:[IPV6]:PORT: an IP literal
// (127.0.0.1 where none is given) and a port from 1 to 65535.
std::optional<doorutil::Endpoint> connect_value(std::string_view value);
// --comm's value: stdio, socket:N or serial:N, N a descriptor or handle from 0 to 2147483647.
std::optional<doorutil::Connection> comm_value(std::string_view value);
// --dos-path's value: /PREFIX=D: or /PREFIX=D:\path.
std::optional<doorutil::DosPath> dos_path_value(std::string_view value);
// Whether `arg`, which starts with "/", is a path rather than a switch under `rules`.
bool is_path_argument(std::string_view arg, const SwitchRules& rules);

}  // namespace converter
