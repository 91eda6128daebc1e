// The converter: the command line and one run of reading a drop file and writing another.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/command_line.h"
#include "doorutil/console.h"
#include "doorutil/drop_file.h"
#include "doorutil/failure.h"
#include "doorutil/layouts.h"

namespace converter {

// The texts of --help and --version.
std::string help_text();
std::string version_text();

// What the writers take from a run's switches and from what it read: ANSI mode (`ansi`, and
// `ansi_forced` when /A or the environment turned it on), the name choice, the node, and the
// input's lines for writing its own layout back.
doorutil::DropOptions drop_options(const RunConfig& options, const doorutil::DropRead& read,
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
// A failure as the log writes it: its message, and the system's reason in parentheses.
std::string logged(const doorutil::Failure& failure);
// The plain line a message may have after it: a hint, or the system's reason for a file that
// could not be opened or written ("Permission denied"); empty for none.
std::string second_line(const doorutil::Failure& failure);

// Prints a failure's message and gives its exit status. With `screen_only`, a message that goes
// to standard output otherwise goes to the screen too.
int report(const doorutil::Failure& failure, doorutil::Console& console, bool screen_only = false);

// One whole run; gives the exit status.
int run(std::span<const std::string_view> args, doorutil::Terminal& terminal);

}  // namespace converter
