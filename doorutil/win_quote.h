// How a program's arguments are put into one Windows command line, which the program splits
// again: by the C runtime's rules for a program, by cmd.exe's for a batch file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace doorutil {

// `arg` as the C runtime's argument splitting gives it back: as it is where it has no space,
// tab or quote; else in quotes, each quote and the backslashes before it or before the closing
// quote doubled.
std::string runtime_quoted(std::string_view arg);

// The command line cmd.exe /c gets for the batch file `script` and its arguments, so that each
// arrives as one %N, none can end the command or start another, and none is expanded as a
// variable: every one quoted, a quote in it doubled, a "%" made one that no variable follows.
// Nothing where an argument holds a line break or NUL, which cmd.exe cannot take within one.
std::optional<std::string> batch_command(std::string_view script,
                                         std::span<const std::string> args);

}  // namespace doorutil
