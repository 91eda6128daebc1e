// The attacker of the security tests: an unprivileged user, whose group differs from its uid,
// against runs as root; and a process that swaps two names as fast as it can.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "program.h"

namespace testing_support {

// The attacker's group differs from its uid, so a check of the group where the owner belongs, or
// a group taken from the uid, shows.
constexpr uid_t kAttacker = 4242;
constexpr gid_t kAttackerGroup = 4343;

// How a test races the attacker: root's runs as fast as they go, or each run held open by a
// tracer that delays every openat by 0.2 ms. A free race's odds depend on the machine's speed and
// load; a held one has a swap fall between a look at a name and the open after it in about a
// quarter of its runs on any machine.
enum class Race { kFree, kHeldOpen };

inline std::vector<std::string> held_open() {
  return {"strace",       "-f",        "--seccomp-bpf",
          "-o",           "/dev/null", "-e",
          "trace=openat", "-e",        "inject=openat:delay_enter=200"};
}

inline bool tracer_delays() {
  return std::system(
             "strace -f --seccomp-bpf -o /dev/null -e trace=openat "
             "-e inject=openat:delay_enter=1 true >/dev/null 2>&1") == 0;
}

inline std::string race_name(const ::testing::TestParamInfo<Race>& info) {
  return info.param == Race::kFree ? "Free" : "HeldOpen";
}

// Runs are made as root, and as an unprivileged attacker through setpriv.
class Attacker : public Program {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the attacker is another user";
    if (::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    fs::permissions(dir_.path(), fs::perms(0755));
    // The attacker's copy of the program, where that user can reach it.
    fs::create_directory(path("bin"));
    fs::copy_file(CHAINCONV_BINARY, path("bin/chainconv"));
    write_file(path("in/chain.txt"), join_lines(chain_lines(), "\r\n"));
  }
  static std::vector<std::string> attacker() {
    return {"setpriv", "--reuid=" + std::to_string(kAttacker),
            "--regid=" + std::to_string(kAttackerGroup), "--clear-groups"};
  }
  // A command the attacker runs, such as ln -s.
  void attacker_runs(const std::string& program, std::vector<std::string> args) {
    RunOptions options;
    options.cwd = dir_.path();
    options.args = std::move(args);
    options.wrapper = attacker();
    const RunResult r = testing_support::run_program(program, options);
    ASSERT_EQ(r.status, 0) << program << ": " << r.err;
  }
  // Root's run from another working directory, under another umask.
  RunResult convert_from(const fs::path& cwd, std::vector<std::string> args,
                         std::optional<unsigned> umask = std::nullopt) {
    RunOptions options;
    options.cwd = cwd;
    options.args = std::move(args);
    options.umask = umask;
    return run_racing(options);
  }
  RunResult convert(std::vector<std::string> args, bool as_attacker = false) {
    RunOptions options;
    options.cwd = dir_.path();
    options.args = std::move(args);
    if (as_attacker) options.wrapper = attacker();
    return run_racing(options);
  }
  // Root's run, held open by the tracer when the test races that way.
  RunResult run_racing(RunOptions options) {
    if (race_ == Race::kHeldOpen) {
      std::vector<std::string> wrapper = held_open();
      wrapper.insert(wrapper.end(), options.wrapper.begin(), options.wrapper.end());
      options.wrapper = std::move(wrapper);
      // The leak checker traces the process itself, which a traced process cannot.
      options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    return testing_support::run_program(path("bin/chainconv").string(), options);
  }
  Race race_ = Race::kFree;
  // A hard link the attacker makes where the kernel does not protect links
  // (fs.protected_hardlinks = 0), or made before it did: made here by root, who may link any
  // file, so that no test changes the machine's settings. A link to a symbolic link links the
  // link itself.
  void attacker_links(const std::string& target, const std::string& name) {
    ASSERT_EQ(::linkat(AT_FDCWD, path(target).c_str(), AT_FDCWD, path(name).c_str(), 0), 0)
        << target << " -> " << name;
  }
  void attacker_owns(const fs::path& p) {
    ASSERT_EQ(::lchown(p.c_str(), kAttacker, kAttackerGroup), 0);
  }
  static struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st;
  }
};

// The attacker swaps two names with one atomic exchange, as fast as it can, in a process of
// its own, until the test ends it.
class Exchanger {
 public:
  // `as_root`: a race no attacker can run, of root's own names in a private directory, for the
  // rules that hold there too (a name is opened as it was looked at).
  Exchanger(const fs::path& a, const fs::path& b, bool as_root = false) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (!as_root && (::setgroups(0, nullptr) != 0 ||
                     ::setresgid(kAttackerGroup, kAttackerGroup, kAttackerGroup) != 0 ||
                     ::setresuid(kAttacker, kAttacker, kAttacker) != 0)) {
      ::_exit(2);
    }
    for (;;) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  }
  Exchanger(const Exchanger&) = delete;
  Exchanger& operator=(const Exchanger&) = delete;
  ~Exchanger() { stop(); }
  // True when the attacker was still swapping: it never gave up.
  bool stop() {
    if (pid_ <= 0) return false;
    int status = 0;
    const bool running = ::waitpid(pid_, &status, WNOHANG) == 0;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return running;
  }

 private:
  pid_t pid_ = -1;
};

// A fixture whose race tests run both ways. A held race is skipped, with its reason, where strace
// cannot delay a system call.
template <class Fixture>
class Raced : public Fixture, public ::testing::WithParamInterface<Race> {
 protected:
  void SetUp() override {
    if (GetParam() == Race::kHeldOpen && !tracer_delays()) {
      GTEST_SKIP() << "strace cannot delay a system call here: the race runs free only";
    }
    Fixture::SetUp();
    this->race_ = GetParam();
  }
};

// Runs `convert` for three seconds and counts each distinct outcome.
template <class F>
std::map<std::string, int> for_three_seconds(F convert) {
  std::map<std::string, int> outcomes;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    const RunResult r = convert();
    ++outcomes[std::to_string(r.status) + " " + r.err];
  }
  return outcomes;
}

// Converts `dir`'s CHAIN.TXT to out/ as root for three seconds while `exchange` swaps names:
// each distinct outcome counted, and every run whose output or JSON held the word "Secret".
struct SwapRuns {
  std::map<std::string, int> outcomes;
  int secrets = 0;
};
template <class Convert>
SwapRuns runs_during(Exchanger& exchange, Convert convert, const std::string& dir,
                     const fs::path& written) {
  SwapRuns runs;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    const RunResult r = convert({"/W", "/X", "-I" + dir, "/Oout"});
    ++runs.outcomes[std::to_string(r.status) + " " + r.err];
    if (convert({"-I" + dir, "--json"}).out.find("Secret") != std::string::npos) ++runs.secrets;
    if (fs::exists(written) && read_file(written).find("Secret") != std::string::npos) {
      ++runs.secrets;
    }
  }
  EXPECT_TRUE(exchange.stop());
  return runs;
}

}  // namespace testing_support
