// The run's line in the log (--log), and arguments quoted as it quotes them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace converter {

// An argument as a POSIX shell reads it back: in single quotes, a quote as '\''; and as plain
// text, so that the log stays UTF-8 with one line a run.
std::string shell_quoted(std::string_view arg);

// The run's line in the log: the local time, the node, the arguments but --log, the outcome and
// the exit status. With --run, only chainconv's own arguments, without --run: the door's are the
// door's business, and the outcome names the door.
std::string log_line(std::span<const std::string_view> args, int node, std::string_view outcome,
                     int status);

}  // namespace converter
