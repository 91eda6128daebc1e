// Times commands side by side: each is run N times, alternating, in one directory. Prints the
// median, fastest and slowest wall time and the peak resident memory of each.
//
//   run_bench RUNS DIR NAME -- COMMAND ARGS... [-- NAME -- COMMAND ARGS...]...
//
// A run must exit 0, or with N when the command is written "=N COMMAND ARGS..." (a run that is
// meant to be refused).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::vector<char*> argv;
  int expected_status = 0;
  std::vector<double> seconds;
  long peak_kib = 0;
};

bool run_once(Command& c, const char* dir) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir) != 0) ::_exit(127);
    if (c.expected_status != 0) {
      // The refusal message of a run meant to be refused is not part of the figures.
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
    }
    ::execvp(c.argv[0], c.argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return false;
  c.seconds.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  c.peak_kib = std::max(c.peak_kib, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == c.expected_status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: run_bench RUNS DIR NAME -- COMMAND ARGS... [-- NAME -- ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* dir = argv[2];
  std::vector<Command> commands;
  for (int i = 3; i < argc;) {
    Command c;
    c.name = argv[i++];
    if (i >= argc || std::string(argv[i]) != "--") return 2;
    ++i;
    if (i < argc && argv[i][0] == '=') c.expected_status = std::atoi(argv[i++] + 1);
    while (i < argc && std::string(argv[i]) != "--") c.argv.push_back(argv[i++]);
    c.argv.push_back(nullptr);
    if (i < argc) ++i;
    commands.push_back(std::move(c));
  }
  for (int r = 0; r < runs; ++r) {
    for (Command& c : commands) {
      if (!run_once(c, dir)) {
        std::fprintf(stderr, "%s failed\n", c.name.c_str());
        return 1;
      }
    }
  }
  for (Command& c : commands) {
    std::sort(c.seconds.begin(), c.seconds.end());
    std::printf("%-28s median %8.1f us  min %8.1f us  max %8.1f us  peak RSS %6ld KiB\n",
                c.name.c_str(), c.seconds[c.seconds.size() / 2] * 1e6, c.seconds.front() * 1e6,
                c.seconds.back() * 1e6, c.peak_kib);
  }
  return 0;
}
