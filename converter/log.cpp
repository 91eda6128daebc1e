// The run's line in the log.
#include "converter/log.h"

#include "doorutil/platform.h"
#include "doorutil/text.h"

namespace converter {

std::string shell_quoted(std::string_view arg) {
  std::string out = "'";
  for (char ch : doorutil::plain_text(arg)) {
    // Nothing can be escaped inside POSIX single quotes, so a quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

std::string log_line(std::span<const std::string_view> args, int node, std::string_view outcome,
                     int status) {
  std::string line = doorutil::platform::local_time_iso8601(doorutil::platform::now_seconds()) +
                     " node " + std::to_string(node);
  for (std::string_view arg : args) {
    // The outcome goes in as given below, so a caller quotes the paths in it beforehand, as
    // run_once does.
    if (arg == "--log" || arg.starts_with("--log=") || arg == "--run") continue;
    line += " " + shell_quoted(arg);
  }
  return line + " " + std::string(outcome) + " " + std::to_string(status) + "\n";
}

}  // namespace converter
