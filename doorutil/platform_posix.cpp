// The platform interface on POSIX systems (Linux, macOS, the BSDs): the process, the console,
// the clock and paths, and the input, the log and a layout file opened by the trust rules.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorutil/access_list.h"
#include "doorutil/environment.h"
#include "doorutil/platform.h"
#include "doorutil/text.h"
#include "doorutil/trust_posix.h"

namespace doorutil::platform {

namespace posix {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace posix

namespace {

using posix::Candidate;
using posix::Dir;
using posix::Fd;
using posix::locate;
using posix::Located;
using posix::open_path;
using posix::write_all;

bool stdout_closed = false;

}  // namespace

void init_process() {
  // A closed pipe or a full file-size limit makes the write fail; the failure is reported.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // Occupy the slot so no file opened later becomes standard output by accident.
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (fd == 1) stdout_closed = true;
    }
  }
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool write_stdout(std::string_view bytes) {
  return !stdout_closed && write_all(1, bytes);
}
bool write_stderr(std::string_view bytes) {
  return write_all(2, bytes);
}
bool stderr_is_terminal() {
  return ::isatty(2) == 1;
}

void write_screen(ScreenAttr attr, std::string_view text, bool colour) {
  if (!colour) {
    write_all(2, text);
    return;
  }
  std::string out = screen_sgr(attr);
  out += text;
  out += kSgrReset;
  write_all(2, out);
}

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> terminal_type() {
  return get_env(env::kTerm);
}

std::optional<std::string> drop_file_text(std::string utf8) {
  return utf8;  // the bytes as given
}

unsigned drop_file_code_page() {
  return 0;  // bytes as given: no code page to lack a character
}

Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t now_seconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::pair<std::string, std::string> split_file_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  return {std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

std::string_view serial_connection() {
  return "serial";
}

// Case matters on these file systems: directories are used exactly as given.
std::string prepare_directory(std::string dir) {
  return dir;
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool path_exists(std::string_view path) {
  struct stat st;
  return ::lstat(std::string(path).c_str(), &st) == 0;
}

std::string_view manual_hint() {
  return "man chainconv";
}

std::string_view text_line_end() {
  return "\n";
}

bool slash_arguments_may_be_paths() {
  return true;
}

InputOpen open_drop_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, name), false, {}};
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  std::vector<std::string> names;
  // Nothing is read from a directory that could not be listed in full: a spelling may be missed.
  // A directory that does not exist holds no spelling of the name.
  if (!d) {
    result.missing = errno == ENOENT;
    result.reason = std::strerror(errno);
    return result;
  }
  if (!posix::spellings(d->fd.get(), name, names)) return result;
  if (names.empty()) {
    result.missing = true;
    result.reason = std::strerror(ENOENT);
    return result;
  }

  // The most recently modified spelling, judged by what each name finally leads to; on equal
  // times the earlier spelling in the list wins. A name the trust rules exclude takes no part.
  std::optional<std::size_t> best;
  Candidate chosen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Candidate c = posix::candidate(*d, names[i], links);
    if (c.left_out) continue;
    // A spelling that takes part in the choice and that its writers could not read refuses the
    // run: it may have been put there to be chosen, or to hide another.
    if (c.unreadable) {
      result.path = join_path(dir, names[i]);
      return result;
    }
    if (!best || posix::newer(c.time, chosen.time)) {
      best = i;
      chosen = std::move(c);
    }
  }
  if (!best) return result;
  result.path = join_path(dir, names[*best]);
  if (chosen.fd.ok()) result.file.emplace(chosen.fd.release());
  if (chosen.error != 0) result.reason = std::strerror(chosen.error);
  return result;
}

LogResult append_log(std::string_view path, std::string_view line) {
  LogResult result;
  const auto [dir, name] = split_file_path(path);
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  if (!d || name.empty()) {
    result.reason = std::strerror(name.empty() ? ENOENT : errno);
    return result;
  }
  const Located l = locate(*d, name, links);
  if (!posix::may_append(l)) {
    result.reason = posix::kSharedLogReason;
    return result;
  }
  // A directory or another kind of file there, or a name that could not be looked at.
  if (l.state != Located::kMissing && (l.state != Located::kFound || !S_ISREG(l.st.st_mode))) {
    const bool directory = l.state == Located::kFound && S_ISDIR(l.st.st_mode);
    result.reason = std::strerror(l.state != Located::kFound ? EIO : directory ? EISDIR : EINVAL);
    return result;
  }
  const int flags = l.state == Located::kMissing ? O_CREAT | O_EXCL : O_NONBLOCK | O_NOCTTY;
  Fd fd(::openat(l.dir.fd.get(), l.base.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | flags,
                 0600));
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) {
    result.reason = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.reason = std::strerror(EINVAL);
    return result;
  }
  // A line cut short before (a full disk) is ended first, so this one starts a line of its own.
  std::string text;
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd.get(), &last, 1, st.st_size - 1) != 1) last = '\n';
  if (last != '\n') text = "\n";
  text += line;
  // One write, so that runs appending at once never interleave within a line.
  ssize_t n = 0;
  do {
    n = ::write(fd.get(), text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(text.size())) {
    result.reason = std::strerror(n < 0 ? errno : ENOSPC);
    return result;
  }
  result.ok = true;
  return result;
}

InputOpen open_trusted_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, name), false, {}};
  int links = 0;
  const std::optional<Dir> d = open_path(dir, links);
  if (!d) {
    result.reason = std::strerror(errno);
    return result;
  }
  const Located l = locate(*d, std::string(name), links);
  if (l.state == Located::kMissing) {
    result.missing = true;
    result.reason = std::strerror(ENOENT);
    return result;
  }
  int error = 0;
  Fd fd = posix::open_as_program(l, result.untrusted, error);
  if (!fd.ok()) {
    if (error != 0) result.reason = std::strerror(error);
    return result;
  }
  result.file.emplace(fd.release());
  return result;
}

std::string local_time_iso8601(std::int64_t seconds) {
  const auto at = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&at, &local) == nullptr) return {};
  char text[40];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) return {};
  std::string out(text);
  // "+0100" as ISO 8601 writes it in full: "+01:00".
  if (out.size() >= 5) out.insert(out.size() - 2, ":");
  return out;
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

long InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

}  // namespace doorutil::platform
