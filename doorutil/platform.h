// Everything that differs between operating systems, behind one small interface. Each platform
// has one source file implementing it (platform_posix.cpp, ...), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorutil/colour.h"
#include "doorutil/date.h"

namespace doorutil::platform {

// Once at start-up. On POSIX: broken pipes become write errors instead of signals, and the three
// standard descriptors are kept occupied so no file opened later can take their place. On
// Windows: a console shows ANSI mode's escape sequences as colours.
void init_process();

// The command-line arguments after the program's name, as UTF-8 where the platform has another
// encoding for them.
std::vector<std::string> arguments(int argc, char** argv);

// Raw writes; false when the bytes could not all be written.
bool write_stdout(std::string_view bytes);
bool write_stderr(std::string_view bytes);
bool stderr_is_terminal();

// Screen output on standard error. With `colour`, the attribute is shown and reset afterwards.
void write_screen(ScreenAttr attr, std::string_view text, bool colour);

std::optional<std::string> get_env(const char* name);
// The terminal type (TERM) where the platform has one.
std::optional<std::string> terminal_type();
// A setting's text as the drop files carry it (the OEM code page on Windows); nothing when it
// holds a character that encoding lacks.
std::optional<std::string> drop_file_text(std::string utf8);
// The code page of that encoding (the OEM code page on Windows), 0 where there is none.
unsigned drop_file_code_page();
Date today();
// The clock in whole seconds since 1970-01-01 00:00 UTC.
std::int64_t now_seconds();
// A file's path split into its directory (empty for none) and its name.
std::pair<std::string, std::string> split_file_path(std::string_view path);
// BBSDEV.DRP's name for a serial port's handle: "serial", or "winserial" on Windows.
std::string_view serial_connection();

// Directories as the platform wants them: upper case where file names are case-blind, exactly
// as given where case matters.
std::string prepare_directory(std::string dir);
// `dir` and `name` joined with the platform's separator; an empty `dir` gives `name`.
std::string join_path(std::string_view dir, std::string_view name);

// Whether nobody but the running user and root can change a name in directory `dir` or in any
// directory above it. Where file systems have no owners, every directory is.
bool private_directory(std::string_view dir);

// Whether the file `path` exists (any kind of file, a dangling link too).
bool path_exists(std::string_view path);

// How the help names the manual: "man chainconv", or the text file a Windows zip ships.
std::string_view manual_hint();

// The line end of the platform's own text files: what plain text for people ends its lines with.
std::string_view text_line_end();

// Whether a command-line argument that starts with "/" may be a path rather than a switch, as
// on systems whose absolute paths begin with "/".
bool slash_arguments_may_be_paths();

// A regular file opened for reading. Devices, FIFOs and directories are refused without
// blocking.
class InputFile {
 public:
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  // Bytes read into `buffer`: 0 at the end of the file, -1 on a read error.
  long read(char* buffer, std::size_t size);

  explicit InputFile(std::intptr_t handle) : handle_(handle) {}

 private:
  std::intptr_t handle_;
};

// The drop file `name` of directory `dir`, opened for reading. `name` is the spelling used where
// file names are case-sensitive ("chain.txt"). There, when several spellings exist, the most
// recently modified one is read; a symbolic link is followed only when it belongs to the user
// running the program or to root. `path` names the file tried, for messages.
struct InputOpen {
  std::optional<InputFile> file;
  std::string path;
  bool missing = false;  // no spelling of the name exists there
  std::string reason;    // why the file could not be opened, where the system said so
  // open_trusted_file: the file is there, but someone besides the running user and root could
  // change it or what its name leads to.
  bool untrusted = false;
};
InputOpen open_drop_file(std::string_view dir, std::string_view name);

// A file whose content decides what the program writes, or where (a --layout), opened only when
// it is trusted as a program is: every directory of its path private (nobody but the running
// user and root can change a name there or above), and the file a regular file of theirs of one
// link that neither group nor others may write. The name is taken as given, and a link is
// followed only where it sits in a private directory. Where file systems have no owners, the
// file is opened as open_drop_file opens it.
InputOpen open_trusted_file(std::string_view dir, std::string_view name);

enum class ReplaceStatus {
  kOk,
  kOpenFailed,   // the file cannot be created or may not be replaced: nothing was touched
  kWriteFailed,  // writing, closing or putting it in place failed: the old file is unchanged
};

struct ReplaceResult {
  ReplaceStatus status = ReplaceStatus::kOk;
  std::string path;    // the file that failed, or the file written
  std::string reason;  // why it failed, where the system said so
};

// Appends `line` to the log file `path` in one write, after a line feed where the file's last
// byte is not one (a line cut short by a full disk). The log is kept only in a private
// directory, where nobody else can put a name in its place; a new file has mode 0600. `reason`
// says why it could not be written.
struct LogResult {
  bool ok = false;
  std::string reason;
};
LogResult append_log(std::string_view path, std::string_view line);

// The local time as ISO 8601 with its offset: 2026-12-25T14:30:00+01:00.
std::string local_time_iso8601(std::int64_t seconds);

// Writes the drop file `name` (its case-sensitive spelling, as for open_drop_file) of directory
// `dir` with `content`. Each file is replaced atomically: a temporary file in the same directory
// is written, closed and renamed over the old one, which stays whole on any failure. Where file
// names are case-sensitive, every other existing spelling of the name gets the same content
// after it. Interruptions are held while temporary files exist.
ReplaceResult write_drop_file(std::string_view dir, std::string_view name,
                              std::string_view content);

// ---------------------------------------------------------------------------------------------
// The door (--run)

// Whether `text` is an IP address literal: dotted IPv4, or IPv6 without its brackets.
bool ip_literal(std::string_view text, bool ipv6);

// A TCP connection to `address`:`port`, made within `timeout_seconds`: the descriptor or handle
// of its socket, kept for the door (inheritable by the door alone), or why there is none.
struct Connected {
  std::optional<std::int64_t> handle;
  std::string reason;
};
Connected connect_tcp(const std::string& address, bool ipv6, int port, int timeout_seconds);

// Whether the descriptor or handle `handle` is an open socket.
bool is_open_socket(std::int64_t handle);

// The door's program as it will be started. A name with a directory in it is taken as it is;
// a bare name is looked up in PATH, where a directory that others can change is skipped. Where
// owners exist, a program that others could change (its directory, one above, or the file) is
// kUntrusted, as a layout file would be.
struct Program {
  enum State { kFound, kMissing, kCannotRun, kUntrusted } state = kMissing;
  std::string path;    // the file found
  std::string reason;  // why it is missing or cannot be run
};
Program find_program(std::string_view name);

// How a door ended: its own exit status (128 + the signal for one killed by a signal, on
// POSIX), or, when it could not be started, the reason and the shell's status for it (127 for
// a program not found, 126 for one that cannot be run).
struct DoorEnd {
  bool started = false;
  int status = 0;
  std::string reason;
};
// Starts `program` (found by find_program) with `args` (args[0] the name as given) and waits
// for it to end. The standard streams are its own; the caller's `handle`, where there is one,
// is the one other descriptor or handle it inherits. The signals that end a door (SIGINT,
// SIGTERM and SIGHUP on POSIX) sent to chainconv meanwhile are passed on to it.
DoorEnd run_door(const Program& program, const std::vector<std::string>& args,
                 std::optional<std::int64_t> handle);

}  // namespace doorutil::platform
