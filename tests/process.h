// Runs the built program in a child process, as a door's start script would.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RunOptions {
  std::filesystem::path cwd;
  std::vector<std::string> args;     // without the program name
  std::vector<std::string> env;      // "NAME=value"; nothing else is inherited
  std::vector<std::string> wrapper;  // a command run in front of the program (setpriv ...)
  std::optional<unsigned long> file_size_limit;  // RLIMIT_FSIZE in bytes
  std::optional<unsigned> umask;  // POSIX only, as are the fields below up to close_stdout
  std::string stdout_path;        // where standard output goes instead of a capture
  bool close_stdout = false;
  bool stderr_terminal = false;  // standard error is a pseudo-terminal
  // The descriptors beyond the standard three that the program inherits from the test, as a
  // board hands a caller's socket on; every other one is closed.
  std::vector<int> inherit;
  int timeout_seconds = 60;
};

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it
  bool timed_out = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

RunResult run_program(const std::string& program, const RunOptions& options);

}  // namespace testing_support
