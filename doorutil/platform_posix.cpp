// The platform interface on POSIX systems (Linux, macOS, the BSDs).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "doorutil/platform.h"

namespace doorutil::platform {
namespace {

bool stdout_closed = false;

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> directory_names(std::string_view dir) {
  std::vector<std::string> names;
  const std::string where = dir.empty() ? std::string(".") : std::string(dir);
  DIR* d = ::opendir(where.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from `path` to the file they finally name, which may not exist yet.
// Empty when the chain is too long.
std::string final_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return {};
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : join_path(directory_of(path), link);
  }
  return {};
}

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

void move_screen_cursor(int x, int y, bool colour) {
  if (colour) write_all(2, "\x1B[" + std::to_string(y) + ";" + std::to_string(x) + "H");
}

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Case matters on these file systems: directories are used exactly as given.
std::string prepare_directory(std::string dir) {
  return dir;
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string path(dir);
  path += '/';
  path += name;
  return path;
}

std::string drop_file_path(std::string_view dir, std::string_view name) {
  std::string lower_name(name);
  for (char& c : lower_name) c = lower(c);
  // The usual spellings are tried first, so a large directory is listed only when neither is
  // there.
  std::string path = join_path(dir, lower_name);
  if (entry_exists(path)) return path;
  std::string upper_path = join_path(dir, name);
  if (entry_exists(upper_path)) return upper_path;
  std::string best;
  for (const std::string& entry : directory_names(dir)) {
    // `name` is upper case, so an entry in any case matches when its upper case is `name`.
    if (allcaps(entry) == name && (best.empty() || entry < best)) best = entry;
  }
  return best.empty() ? path : join_path(dir, best);
}

bool any_file_matches(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('/');
  std::string dir;
  std::string_view base = pattern;
  if (slash != std::string_view::npos) {
    dir = slash == 0 ? "/" : std::string(pattern.substr(0, slash));
    base = pattern.substr(slash + 1);
  }
  for (const std::string& entry : directory_names(dir)) {
    if (!wildcard_match(base, entry)) continue;
    struct stat st;
    const std::string path = join_path(dir, entry);
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

std::optional<InputFile> InputFile::open_regular(const std::string& path) {
  // Non-blocking, so a FIFO without a writer cannot hang the run before it is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return InputFile(fd);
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

ReplaceStatus replace_file(const std::string& path, std::string_view content) {
  const std::string target = final_target(path);
  if (target.empty()) return ReplaceStatus::kOpenFailed;

  mode_t mode;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return ReplaceStatus::kOpenFailed;
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = directory_of(target) + "/." + base + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return ReplaceStatus::kOpenFailed;

  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, content);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return ReplaceStatus::kWriteFailed;
  }
  return ReplaceStatus::kOk;
}

}  // namespace doorutil::platform
