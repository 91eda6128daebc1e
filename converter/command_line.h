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

namespace converter {

// What a run does with its input: convert it, or explain it as text or as JSON.
enum class RunMode { kConvert, kExplain, kJson };
// What a run does instead: the help or the version, asked for by /H, /?, --help or --version.
enum class Action { kRun, kHelp, kVersion };

struct RunConfig {
  Action action = Action::kRun;
  RunMode mode = RunMode::kConvert;  // --explain, --json: the last one counts
  // The switches.
  std::string input;         // /I: directory holding the input; empty is the current directory
  bool input_given = false;  // /I
  std::string output;        // /O: directory receiving the drop file; empty is the current one
  std::optional<doorutil::Layout> out;  // the kind written; none without an output switch
  doorutil::Layout from = doorutil::Layout::kChain;  // /F: the kind read
  bool alias = false;                                // /X: keep the WWIV alias as the name
  bool ansi = false;                                 // /A: ANSI mode on
  bool kit = false;                                  // /K: the door-kit layout
  int node = 1;                                      // /N
  bool node_given = false;
  // The long options: an argument is --NAME when it equals "--NAME" or starts with "--NAME=",
  // in exact case; the last of each kind wins.
  std::optional<doorutil::Connection> comm;  // --comm
  std::optional<std::string> layout;         // --layout: the file describing the output
  std::vector<doorutil::DosPath> dos_paths;  // --dos-path, in the order given
  bool cp437 = false;                        // --cp437
  int max_minutes = 0;                       // --max-minutes; 0: no cap
  std::optional<std::string> log;            // --log
};

// A command line read: the configuration, and the failure that ends the run, if any. What was
// read before a failure still counts: --log logs the run, and an /A before a bad /N or /F shows
// its message in ANSI mode.
struct CommandLine {
  RunConfig config;
  std::optional<doorutil::Failure> failure;
  // The failure is a bad long option or a switch not found: reported before /A takes effect,
  // and only on the screen while explaining.
  bool before_switches = false;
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
CommandLine parse_command_line(std::span<const std::string_view> args,
                               const SwitchRules& rules = {});

// --comm's value: stdio, socket:N or serial:N, N a descriptor or handle from 0 to 2147483647.
std::optional<doorutil::Connection> comm_value(std::string_view value);
// --dos-path's value: /PREFIX=D: or /PREFIX=D:\path.
std::optional<doorutil::DosPath> dos_path_value(std::string_view value);
// Whether `arg`, which starts with "/", is a path rather than a switch under `rules`.
bool is_path_argument(std::string_view arg, const SwitchRules& rules);

}  // namespace converter
