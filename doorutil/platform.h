// Everything that differs between operating systems, behind one small interface. Each platform
// has one source file implementing it (platform_posix.cpp, ...), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorutil/console.h"

namespace doorutil::platform {

// Once at start-up: broken pipes become write errors instead of signals, the three standard
// descriptors are kept occupied so no file we open can take their place, and standard output is
// put in binary mode where the platform has a text mode.
void init_process();

// Raw writes; false when the bytes could not all be written.
bool write_stdout(std::string_view bytes);
bool write_stderr(std::string_view bytes);
bool stderr_is_terminal();

// Screen output on standard error. With `colour`, the attribute is shown and reset afterwards.
void write_screen(ScreenAttr attr, std::string_view text, bool colour);
void move_screen_cursor(int x, int y, bool colour);

std::optional<std::string> get_env(const char* name);
Date today();

// Directories as the platform wants them: upper case where file names are case-blind, exactly
// as given where case matters.
std::string prepare_directory(std::string dir);
// `dir` and `name` joined with the platform's separator; an empty `dir` gives `name`.
std::string join_path(std::string_view dir, std::string_view name);

// The path of the drop file `name` (given in upper case, e.g. "CHAIN.TXT") in `dir`: where file
// names are case-sensitive, an existing file of that name in any case keeps its spelling, and a
// new one is lower case.
std::string drop_file_path(std::string_view dir, std::string_view name);

// True when at least one ordinary file (hidden and read-only ones included; never a directory
// or a system file) matches `pattern`, whose last component may hold "*" and "?".
bool any_file_matches(std::string_view pattern);

// A regular file opened for reading. Devices, FIFOs and directories are refused without
// blocking.
class InputFile {
 public:
  static std::optional<InputFile> open_regular(const std::string& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  // Bytes read into `buffer`: 0 at the end of the file, -1 on a read error.
  long read(char* buffer, std::size_t size);

 private:
  explicit InputFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

enum class ReplaceStatus {
  kOk,
  kOpenFailed,   // the file cannot be created there: nothing was touched
  kWriteFailed,  // writing, closing or putting it in place failed: the old file is unchanged
};

// Replaces `path` with `content` atomically: a temporary file in the same directory is written,
// closed and renamed over the target. A symbolic link at `path` stays and its target is
// replaced; an existing file's permission bits are kept.
ReplaceStatus replace_file(const std::string& path, std::string_view content);

}  // namespace doorutil::platform
