// The platform interface on POSIX systems (Linux, macOS, the BSDs).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "doorutil/environment.h"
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

// A file descriptor, closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// As many links as the kernels allow in one path.
constexpr int kMaxLinks = 40;

Fd open_directory(int at, const std::string& path) {
  return Fd(::openat(at, path.empty() ? "." : path.c_str(), kDirectoryFlags));
}

// The names in an opened directory, without "." and "..".
std::vector<std::string> directory_names(int dir) {
  std::vector<std::string> names;
  // A handle of its own, so the listing does not share the caller's position.
  const int fd = ::openat(dir, ".", kDirectoryFlags);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

// Every existing spelling of `name` in a directory, in this order: `name` itself, its upper-case
// form, then any other spelling in byte order.
std::vector<std::string> spellings(int dir, std::string_view name) {
  const std::string upper = allcaps(name);
  std::vector<std::string> found;
  for (std::string& entry : directory_names(dir)) {
    if (allcaps(entry) == upper) found.push_back(std::move(entry));
  }
  const auto rank = [&](const std::string& s) { return s == name ? 0 : s == upper ? 1 : 2; };
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return found;
}

// Someone else's link could point a run as root at any file on the system; only the links of
// the user running the program and of root are followed.
bool trusted_link(const struct stat& st) {
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Where a name in a directory finally leads, its links followed one by one.
struct Resolved {
  enum State { kFile, kMissing, kRefused };
  State state = kRefused;
  Fd held;       // the directory the links led to, when it is not the starting one
  int dir = -1;  // the directory holding `base`
  std::string base;
  struct stat st {};  // of `base`; for a refused link, of that link
};

Resolved resolve(int dir, std::string name) {
  Resolved r;
  r.dir = dir;
  r.base = std::move(name);
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    if (::fstatat(r.dir, r.base.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0) {
      r.state = errno == ENOENT ? Resolved::kMissing : Resolved::kRefused;
      r.st = {};  // nothing there: the oldest of times
      return r;
    }
    if (!S_ISLNK(r.st.st_mode)) {
      r.state = Resolved::kFile;
      return r;
    }
    if (!trusted_link(r.st)) return r;
    char buffer[4096];
    const ssize_t n = ::readlinkat(r.dir, r.base.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return r;
    const std::string target(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
      r.base = target;
      continue;
    }
    if (slash + 1 == target.size()) return r;  // names a directory
    // The directories on the way are followed as the system follows them; the handle then
    // keeps the one found.
    Fd next = open_directory(r.dir, slash == 0 ? std::string("/") : target.substr(0, slash));
    if (!next.ok()) return r;
    r.held = std::move(next);
    r.dir = r.held.get();
    r.base = target.substr(slash + 1);
  }
  return r;  // too many links
}

std::timespec modified(const struct stat& st) {
#ifdef __APPLE__
  return st.st_mtimespec;
#else
  return st.st_mtim;
#endif
}

bool newer(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Holds the signals that would end the run while a temporary file exists (a dropped carrier
// sends SIGHUP). One that arrives meanwhile takes its default action when they are released.
class SignalHold {
 public:
  SignalHold() = default;
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  ~SignalHold() {
    if (held_) ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  void hold() {
    if (held_) return;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    held_ = ::sigprocmask(SIG_BLOCK, &set, &previous_) == 0;
  }

 private:
  bool held_ = false;
  sigset_t previous_{};
};

// A name no other file has: the target's name behind a dot, and six random characters.
std::string temporary_name(std::string_view base) {
  static std::uint64_t state = 0;
  if (state == 0) {
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
            static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(::getpid()) << 42) ^ 1;
  }
  std::string name = ".";
  name += base;
  name += '.';
  name +=
      random_letters(state, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 6);
  return name;
}

Fd create_temporary(int dir, std::string_view base, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporary_name(base);
    const int fd =
        ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return Fd(fd);
    if (errno != EEXIST) break;
  }
  return Fd();
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Replaces the file that `name` of directory `dir` leads to. Every step after the look-up works
// in the directory handle found, so a directory swapped meanwhile redirects nothing.
ReplaceStatus replace_one(int dir, const std::string& name, std::string_view content,
                          SignalHold& hold) {
  const Resolved r = resolve(dir, name);
  if (r.state == Resolved::kRefused) return ReplaceStatus::kOpenFailed;
  const bool exists = r.state == Resolved::kFile;
  mode_t mode;
  if (exists) {
    if (!S_ISREG(r.st.st_mode)) return ReplaceStatus::kOpenFailed;
    // A file the user could not open for writing is not replaced behind its back.
    if (::faccessat(r.dir, r.base.c_str(), W_OK, AT_EACCESS) != 0) {
      return ReplaceStatus::kOpenFailed;
    }
    // Only the permission bits: never set-user-ID, set-group-ID or sticky.
    mode = r.st.st_mode & 0777;
  } else {
    mode = new_file_mode();
  }

  hold.hold();
  std::string temp;
  Fd fd = create_temporary(r.dir, r.base, temp);
  if (!fd.ok()) return ReplaceStatus::kOpenFailed;
  bool ok = true;
  // As root, the file keeps its owner and group, so a door running as that user can read it.
  if (exists && ::geteuid() == 0) ok = ::fchown(fd.get(), r.st.st_uid, r.st.st_gid) == 0;
  ok = ok && ::fchmod(fd.get(), mode) == 0 && write_all(fd.get(), content);
  ok = (::close(fd.release()) == 0) && ok;
  ok = ok && ::renameat(r.dir, temp.c_str(), r.dir, r.base.c_str()) == 0;
  if (!ok) {
    ::unlinkat(r.dir, temp.c_str(), 0);
    return ReplaceStatus::kWriteFailed;
  }
  return ReplaceStatus::kOk;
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

void move_screen_cursor(int x, int y, bool colour) {
  if (colour) write_all(2, "\x1B[" + std::to_string(y) + ";" + std::to_string(x) + "H");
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
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool path_exists(std::string_view path) {
  struct stat st;
  return ::lstat(std::string(path).c_str(), &st) == 0;
}

bool slash_arguments_may_be_paths() {
  return true;
}

bool any_file_matches(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('/');
  std::string dir;
  std::string_view base = pattern;
  if (slash != std::string_view::npos) {
    dir = slash == 0 ? "/" : std::string(pattern.substr(0, slash));
    base = pattern.substr(slash + 1);
  }
  const Fd d = open_directory(AT_FDCWD, dir);
  if (!d.ok()) return false;
  for (const std::string& entry : directory_names(d.get())) {
    if (!wildcard_match(base, entry)) continue;
    struct stat st;
    if (::fstatat(d.get(), entry.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

InputOpen open_drop_file(std::string_view dir, std::string_view name) {
  InputOpen result{std::nullopt, join_path(dir, name)};
  const Fd d = open_directory(AT_FDCWD, std::string(dir));
  if (!d.ok()) return result;
  const std::vector<std::string> names = spellings(d.get(), name);
  if (names.empty()) return result;

  // The most recently modified spelling, judged by what each name finally leads to; on equal
  // times the earlier spelling in the list wins. A refused link counts with its own time.
  std::size_t best = 0;
  Resolved chosen = resolve(d.get(), names[0]);
  for (std::size_t i = 1; i < names.size(); ++i) {
    Resolved r = resolve(d.get(), names[i]);
    if (newer(modified(r.st), modified(chosen.st))) {
      best = i;
      chosen = std::move(r);
    }
  }
  result.path = join_path(dir, names[best]);
  if (chosen.state != Resolved::kFile) return result;

  // Non-blocking, so a FIFO without a writer cannot hang the run before it is refused; never
  // through a link put there after the look-up.
  const int fd = ::openat(chosen.dir, chosen.base.c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return result;
  InputFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return result;
  result.file.emplace(std::move(file));
  return result;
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

ReplaceResult write_drop_file(std::string_view dir, std::string_view name,
                              std::string_view content) {
  ReplaceResult result{ReplaceStatus::kOpenFailed, join_path(dir, name)};
  const Fd d = open_directory(AT_FDCWD, std::string(dir));
  if (!d.ok()) return result;
  // The name itself first, then every other spelling, so that no door finds a stale copy.
  std::vector<std::string> names = spellings(d.get(), name);
  if (names.empty() || names.front() != name) names.insert(names.begin(), std::string(name));
  SignalHold hold;
  for (const std::string& n : names) {
    result.path = join_path(dir, n);
    result.status = replace_one(d.get(), n, content, hold);
    if (result.status != ReplaceStatus::kOk) break;
  }
  return result;
}

}  // namespace doorutil::platform
