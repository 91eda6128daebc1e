// The converter: the command line and one run of reading a drop file and writing another.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/console.h"
#include "doorutil/drop_file.h"
#include "doorutil/failure.h"
#include "doorutil/layouts.h"

namespace converter {

struct Options {
  std::string input;         // directory holding the input; empty is the current directory
  bool input_given = false;  // /I
  std::string output;        // directory receiving the drop file; empty is the current directory
  std::optional<doorutil::Layout> out;  // the kind written; none without an output switch
  doorutil::Layout from = doorutil::Layout::kChain;  // /F: the kind read
  bool alias = false;                                // /X: keep the WWIV alias as the name
  bool ansi = false;                                 // /A: ANSI mode on
  bool kit = false;                                  // /K: the door-kit layout
  int node = 1;                                      // /N
  bool node_given = false;
  std::optional<doorutil::Connection> comm;  // --comm
  std::optional<std::string> layout;         // --layout
  std::vector<doorutil::DosPath> dos_paths;  // --dos-path
  bool cp437 = false;                        // --cp437
  int max_minutes = 0;                       // --max-minutes; 0: no cap
};

enum class WalkEnd {
  kRun,             // every argument was a switch
  kHelp,            // /H was met
  kSwitchNotFound,  // a plain argument was met; it is in `argument`
  kBadNode,         // a /N without a node number from 1 to 999 was met
  kBadInputKind,    // a /F without one of W, C, D, S, 3, B, T, P, R was met
  kVersion,         // --version was met
};

struct Walk {
  Options options;
  WalkEnd end = WalkEnd::kRun;
  std::string argument;
  std::string hint;  // a second line for a switch not found
};

// How arguments that start with "/" are told from paths.
struct SwitchRules {
  // Absolute paths begin with "/" here: such an argument that names an existing file, or that
  // holds a "/" after its letter, is a path (a plain argument). /I and /O whose directory begins
  // with "/" or "." stay switches, and "/I/" and "/O/" name the root directory.
  bool slash_paths = false;
  bool (*exists)(std::string_view path) = nullptr;
};

// What a run does with its input: convert it, or explain it as text or as JSON.
enum class RunMode { kConvert, kExplain, kJson };

// The long options: an argument is --NAME when it equals "--NAME" or starts with "--NAME=", in
// exact case. They are found before the walk, left to right; the first bad value ends the run
// (`bad`), else the last of each kind wins. --explain and --json take no value.
struct LongOptions {
  RunMode mode = RunMode::kConvert;
  std::optional<doorutil::Connection> comm;
  std::optional<std::string> layout;         // --layout: the file describing the output
  std::vector<doorutil::DosPath> dos_paths;  // --dos-path, in the order given
  bool cp437 = false;                        // --cp437
  int max_minutes = 0;                       // --max-minutes; 0: no cap
  std::optional<std::string> log;            // --log
  std::optional<doorutil::FailureKind> bad;
  std::string bad_argument;  // the argument, for an unknown one
  std::string hint;          // a second line for an unknown one: "Did you mean --explain?"
};
LongOptions long_options(std::span<const std::string_view> args);
// --comm's value: stdio, socket:N or serial:N, N a descriptor or handle from 0 to 2147483647.
std::optional<doorutil::Connection> comm_value(std::string_view value);
// --dos-path's value: /PREFIX=D: or /PREFIX=D:\path.
std::optional<doorutil::DosPath> dos_path_value(std::string_view value);

// Walks the arguments (without the program name) from left to right. /H and a plain argument
// end the walk at once.
Walk walk_switches(std::span<const std::string_view> args, const SwitchRules& rules = {});

// Whether `arg`, which starts with "/", is a path rather than a switch under `rules`.
bool is_path_argument(std::string_view arg, const SwitchRules& rules);

extern const std::string kHelpText;
extern const std::string kVersionText;

// What the writers take from a run's switches and from what it read: ANSI mode (`ansi`, and
// `ansi_forced` when /A or the environment turned it on), the name choice, the node, and the
// input's lines for writing its own layout back.
doorutil::DropOptions drop_options(const Options& options, const doorutil::DropRead& read,
                                   bool ansi, bool ansi_forced, doorutil::Date today,
                                   std::int64_t clock = 0);

// A failure's message: its text without colour, its exit status, and where it goes: standard
// output plain, or the screen (standard output in ANSI mode), blinking or not.
struct Message {
  std::string text;
  int status = 1;
  enum Channel { kStdout, kScreen } channel = kScreen;
  bool blink = false;
};
Message message_of(const doorutil::Failure& failure);
// The plain line a message may have after it: a hint, or the system's reason for a file that
// could not be opened or written ("Permission denied"); empty for none.
std::string second_line(const doorutil::Failure& failure);

// Prints a failure's message and gives its exit status. With `screen_only`, a message that goes
// to standard output otherwise goes to the screen too.
int report(const doorutil::Failure& failure, doorutil::Console& console, bool screen_only = false);

// One whole run; gives the exit status.
int run(std::span<const std::string_view> args, doorutil::Terminal& terminal);

}  // namespace converter
