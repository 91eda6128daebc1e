// The door on POSIX: the board's port connected to, the program found by the trust rules, and
// the door started with the caller's socket and waited for.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorutil/platform.h"
#include "doorutil/socket_address.h"
#include "doorutil/trust_posix.h"

extern char** environ;

namespace doorutil::platform {
namespace {

using posix::Dir;
using posix::Fd;
using posix::Located;

// The socket --comm=connect made: the one descriptor of chainconv's that the door inherits.
int connected_fd = -1;

bool set_flag(int fd, int get, int set, int flag, bool on) {
  const int flags = ::fcntl(fd, get);
  if (flags == -1) return false;
  return ::fcntl(fd, set, on ? flags | flag : flags & ~flag) != -1;
}

// Milliseconds from now until `deadline` on the monotonic clock, 0 once it has passed.
int milliseconds_until(const std::timespec& deadline) {
  std::timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ms = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000 +
                       (deadline.tv_nsec - now.tv_nsec) / 1000000;
  return ms <= 0 ? 0 : ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool ip_literal(std::string_view text, bool ipv6) {
  return socket_address(std::string(text), ipv6, 0).has_value();
}

Connected connect_tcp(const std::string& address, bool ipv6, int port, int timeout_seconds) {
  const auto failed = [](int error) { return Connected{std::nullopt, std::strerror(error)}; };
  const std::optional<SocketAddress> to = socket_address(address, ipv6, port);
  if (!to) return failed(EINVAL);
  Fd fd(::socket(to->family(), SOCK_STREAM, 0));
  if (!fd.ok()) return failed(errno);
  // Close-on-exec until the door is started, which alone gets it; non-blocking only while
  // connecting, so that the time-out holds.
  if (!set_flag(fd.get(), F_GETFD, F_SETFD, FD_CLOEXEC, true) ||
      !set_flag(fd.get(), F_GETFL, F_SETFL, O_NONBLOCK, true)) {
    return failed(errno);
  }
  std::timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeout_seconds;
  if (::connect(fd.get(), to->get(), static_cast<socklen_t>(to->size)) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return failed(errno);
    for (;;) {
      pollfd p{fd.get(), POLLOUT, 0};
      const int ready = ::poll(&p, 1, milliseconds_until(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return failed(errno);
      if (ready == 0) return failed(ETIMEDOUT);
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return failed(errno);
    if (error != 0) return failed(error);
  }
  // The door reads and writes it as a blocking socket, as a board hands one over.
  if (!set_flag(fd.get(), F_GETFL, F_SETFL, O_NONBLOCK, false)) return failed(errno);
  connected_fd = fd.release();
  return Connected{connected_fd, {}};
}

bool private_directory(std::string_view dir) {
  int links = 0;
  const std::optional<Dir> d = posix::open_path(dir, links);
  return d && d->is_private();
}

bool is_open_socket(std::int64_t handle) {
  if (handle < 0 || handle > INT_MAX) return false;
  int type = 0;
  socklen_t length = sizeof type;
  return ::getsockopt(static_cast<int>(handle), SOL_SOCKET, SO_TYPE, &type, &length) == 0;
}

namespace {

// The program `name` of the directory `dir` (shown as `path`), judged by the trust rules: found
// only as a regular file that the running user may execute, in a private directory, of the
// running user's or root's, that neither group nor others may write.
Program judge(const Dir& dir, const std::string& name, const std::string& path, int links) {
  Program p{Program::kMissing, path, std::strerror(ENOENT)};
  const Located l = posix::locate(dir, name, links);
  if (l.state == Located::kMissing || l.state == Located::kBroken) return p;
  if (l.state == Located::kUntrusted || !l.dir.is_private()) {
    p.state = Program::kUntrusted;
    return p;
  }
  if (!S_ISREG(l.st.st_mode)) {
    p.state = Program::kCannotRun;
    p.reason = S_ISDIR(l.st.st_mode) ? std::strerror(EISDIR) : std::strerror(EACCES);
    return p;
  }
  // The mode as its access list makes it, where the file can be opened to read that.
  struct stat st = l.st;
  const Fd fd(::openat(l.dir.fd.get(), l.base.c_str(),
                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.ok() && !posix::stat_of(fd.get(), st)) st = l.st;
  if (!posix::owned_by_us(st.st_uid) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    p.state = Program::kUntrusted;
    return p;
  }
  if (::faccessat(l.dir.fd.get(), l.base.c_str(), X_OK, 0) != 0) {
    p.state = Program::kCannotRun;
    p.reason = std::strerror(errno);
    return p;
  }
  p.state = Program::kFound;
  p.reason.clear();
  return p;
}

// The directory `dir` of a program's path, opened by the trust rules.
std::optional<Dir> program_dir(const std::string& dir, int& links, int& error) {
  links = 0;
  std::optional<Dir> d = posix::open_path(dir, links);
  if (!d) error = errno;
  return d;
}

}  // namespace

Program find_program(std::string_view name) {
  const std::string given(name);
  int links = 0;
  int error = 0;
  if (given.find('/') != std::string::npos) {
    auto [dir, base] = split_file_path(given);
    if (base.empty()) return Program{Program::kCannotRun, given, std::strerror(EISDIR)};
    const std::optional<Dir> d = program_dir(dir.empty() ? "/" : dir, links, error);
    if (!d) return Program{Program::kMissing, given, std::strerror(error)};
    return judge(*d, base, given, links);
  }
  const std::optional<std::string> path = get_env("PATH");
  std::string search = path.value_or("");
  if (!path) {
    // Where PATH is not set, the system's own default, as the shells take it.
    const std::size_t n = ::confstr(_CS_PATH, nullptr, 0);
    std::string fallback(n, '\0');
    if (n > 0 && ::confstr(_CS_PATH, fallback.data(), n) == n) search = fallback.c_str();
  }
  std::optional<Program> cannot_run;
  std::vector<std::string> skipped;
  std::size_t start = 0;
  while (start <= search.size()) {
    std::size_t end = search.find(':', start);
    if (end == std::string::npos) end = search.size();
    // An empty entry is the current directory, as it is for the shells.
    std::string dir = search.substr(start, end - start);
    if (dir.empty()) dir = ".";
    start = end + 1;
    const std::optional<Dir> d = program_dir(dir, links, error);
    if (!d) continue;
    if (!d->is_private()) {
      skipped.push_back(dir);
      continue;
    }
    Program p = judge(*d, given, join_path(dir, given), links);
    if (p.state == Program::kMissing) continue;
    // As the shells do: a file that cannot be run is passed over for a later one that can.
    if (p.state == Program::kCannotRun) {
      if (!cannot_run) cannot_run = std::move(p);
      continue;
    }
    return p;
  }
  if (cannot_run) return *cannot_run;
  std::string reason = "not found in PATH";
  if (!skipped.empty()) {
    reason += " (skipped, as others can change them:";
    for (const std::string& dir : skipped) reason += " " + dir;
    reason += ")";
  }
  return Program{Program::kMissing, given, reason};
}

namespace {

// The door while it runs, for the handler that passes signals on.
volatile sig_atomic_t door_pid = 0;

// A signal another process sent chainconv goes on to the door. One that the terminal sent the
// whole foreground group (Ctrl-C) has reached the door already, and is not sent twice.
extern "C" void pass_on(int signal, siginfo_t* info, void*) {
  const bool sent = info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE);
  if (sent && door_pid > 0) ::kill(static_cast<pid_t>(door_pid), signal);
}

constexpr std::array<int, 3> kPassedOn = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

DoorEnd run_door(const Program& program, const std::vector<std::string>& args,
                 std::optional<std::int64_t> handle) {
  if (program.state != Program::kFound) {
    return DoorEnd{false, program.state == Program::kMissing ? 127 : 126, program.reason};
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Only the socket made here needs its close-on-exec cleared; one the board handed over was
  // inherited by chainconv, so it has none.
  const int hand_over = handle && connected_fd >= 0 && *handle == connected_fd ? connected_fd : -1;

  // The exec's failure comes back through a pipe that the exec closes.
  int ends[2];
  if (::pipe(ends) != 0) return DoorEnd{false, 126, std::strerror(errno)};
  Fd read_end(ends[0]);
  Fd write_end(ends[1]);
  if (!set_flag(ends[0], F_GETFD, F_SETFD, FD_CLOEXEC, true) ||
      !set_flag(ends[1], F_GETFD, F_SETFD, FD_CLOEXEC, true)) {
    return DoorEnd{false, 126, std::strerror(errno)};
  }

  // The signals passed on are held until the door's process is known.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (int s : kPassedOn) sigaddset(&held, s);
  ::sigprocmask(SIG_BLOCK, &held, &before);
  std::array<struct sigaction, kPassedOn.size()> old{};
  std::array<bool, kPassedOn.size()> installed{};
  for (std::size_t i = 0; i < kPassedOn.size(); ++i) {
    ::sigaction(kPassedOn[i], nullptr, &old[i]);
    // A signal the board chose to ignore stays ignored, for the door too.
    if (old[i].sa_handler == SIG_IGN) continue;
    struct sigaction pass {};
    pass.sa_sigaction = pass_on;
    pass.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&pass.sa_mask);
    installed[i] = ::sigaction(kPassedOn[i], &pass, nullptr) == 0;
  }
  // The door's end is waited for even where the board left SIGCHLD ignored, which would have its
  // status thrown away; the door gets the board's setting back.
  struct sigaction child_ended {};
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  ::sigaction(SIGCHLD, &by_default, &child_ended);
  const auto restore = [&] {
    door_pid = 0;
    ::sigaction(SIGCHLD, &child_ended, nullptr);
    for (std::size_t i = 0; i < kPassedOn.size(); ++i) {
      if (installed[i]) ::sigaction(kPassedOn[i], &old[i], nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  };

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The door starts as a program started by the board would: the signals' actions and mask
    // as chainconv got them, and broken pipes and the file-size limit signalled again.
    for (std::size_t i = 0; i < kPassedOn.size(); ++i) ::sigaction(kPassedOn[i], &old[i], nullptr);
    ::sigaction(SIGCHLD, &child_ended, nullptr);
    ::sigaction(SIGPIPE, &by_default, nullptr);
    ::sigaction(SIGXFSZ, &by_default, nullptr);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (hand_over >= 0) set_flag(hand_over, F_GETFD, F_SETFD, FD_CLOEXEC, false);
    ::execve(program.path.c_str(), argv.data(), environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(ends[1], &error, sizeof error);
    ::_exit(127);
  }
  if (pid < 0) {
    const int error = errno;
    restore();
    return DoorEnd{false, 126, std::strerror(error)};
  }
  door_pid = static_cast<sig_atomic_t>(pid);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  write_end.reset();

  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(read_end.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  int status = 0;
  pid_t waited = 0;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  const int wait_error = waited < 0 ? errno : 0;
  ::sigprocmask(SIG_BLOCK, &held, nullptr);
  restore();
  if (got == static_cast<ssize_t>(sizeof error)) {
    return DoorEnd{false, error == ENOENT ? 127 : 126, std::strerror(error)};
  }
  // A door whose end cannot be known is never taken for one that ended well.
  if (wait_error != 0) return DoorEnd{true, 255, std::strerror(wait_error)};
  if (WIFSIGNALED(status)) return DoorEnd{true, 128 + WTERMSIG(status), {}};
  return DoorEnd{true, WIFEXITED(status) ? WEXITSTATUS(status) : 126, {}};
}

}  // namespace doorutil::platform
