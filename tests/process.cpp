// Runs a program for a test on POSIX: its arguments, environment, working directory, umask and
// wrapper, its output and status, and a timeout.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace testing_support {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The result borrows the strings' own buffers, so `texts` must outlive it unchanged; the closing
// null is the end marker that exec requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  // Captures go to files outside the run's directory, so they never show up as its files.
  char capture_dir[] = "/tmp/chainconv-run-XXXXXX";
  if (::mkdtemp(capture_dir) == nullptr) return {};
  const std::string out_path = std::string(capture_dir) + "/out";
  const std::string err_path = std::string(capture_dir) + "/err";

  std::vector<std::string> argv_texts = options.wrapper;
  argv_texts.push_back(program);
  argv_texts.insert(argv_texts.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_texts = options.env;
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);

  int pty_master = -1;
  std::string pty_slave;
  if (options.stderr_terminal) {
    pty_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty_master < 0 || ::grantpt(pty_master) != 0 || ::unlockpt(pty_master) != 0) return {};
    pty_slave = ::ptsname(pty_master);
  }

  // What the tests hold open, to be closed in the program but for what it is meant to inherit.
  std::vector<int> held;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd > 2 &&
        std::find(options.inherit.begin(), options.inherit.end(), fd) == options.inherit.end()) {
      held.push_back(fd);
    }
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd : held) ::close(fd);
    // Every run starts with the signals a board's start gives: none ignored, none blocked, even
    // when the tests themselves were started under nohup or with signals blocked.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(120);
    if (options.umask) ::umask(*options.umask);
    // A run ended by SIGQUIT leaves no core file among the files a test compares.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (options.file_size_limit) {
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string out_target = options.stdout_path.empty() ? out_path : options.stdout_path;
    const int out = ::open(out_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = options.stderr_terminal
                        ? ::open(pty_slave.c_str(), O_RDWR | O_NOCTTY)
                        : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(121);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(in);
    ::close(out);
    ::close(err);
    if (options.close_stdout) ::close(1);
    // The wrapper, if any, is looked up on the usual path; the program's path is absolute.
    if (options.wrapper.empty()) {
      ::execve(argv[0], argv.data(), envp.data());
    } else {
      ::execvpe(argv[0], argv.data(), envp.data());
    }
    ::_exit(122);
  }

  RunResult result;
  std::string terminal_bytes;
  auto drain_terminal = [&] {
    if (pty_master < 0) return;
    char buffer[4096];
    for (;;) {
      pollfd p{pty_master, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
      const ssize_t n = ::read(pty_master, buffer, sizeof buffer);
      if (n <= 0) return;
      terminal_bytes.append(buffer, static_cast<std::size_t>(n));
    }
  };
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  int wstatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    drain_terminal();
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  result.out = slurp(out_path);
  drain_terminal();
  result.err = options.stderr_terminal ? terminal_bytes : slurp(err_path);
  if (pty_master >= 0) ::close(pty_master);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  ::rmdir(capture_dir);
  return result;
}

}  // namespace testing_support
