// The fixture of the end-to-end tests: the built program run in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

inline const fs::path kFixtures = CHAINCONV_FIXTURES;

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// What ends a line on standard error: the platform's own line end, as on standard output.
inline const std::string kErrEnd = kWindows ? "\r\n" : "\n";

inline std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// A name as it appears on this platform: as given where names are case-sensitive, upper case on
// Windows, where the program writes upper-case names and which spelling a replaced file keeps
// is the file system's business.
inline std::string cased(std::string name) {
  return kWindows ? upper(std::move(name)) : name;
}

// A path as the program's messages show it: the directory as given (upper-cased on Windows),
// the platform's separator and the file's name.
inline std::string shown(const std::string& dir, const std::string& name) {
  if (dir.empty()) return cased(name);
  return kWindows ? upper(dir) + "\\" + upper(name) : dir + "/" + name;
}

// The names in a directory, sorted, as `cased` gives them.
inline std::vector<std::string> listed(const fs::path& dir) {
  std::vector<std::string> names;
  for (std::string& name : names_in(dir)) names.push_back(cased(std::move(name)));
  std::sort(names.begin(), names.end());
  return names;
}

// Whether strace can trace here, for the tests that inject faults and signals with it.
inline bool strace_works() {
  return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

class Program : public ::testing::Test {
 protected:
  RunResult run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    RunOptions options;
    options.cwd = dir_.path();
    options.args = std::move(args);
    options.env = std::move(env);
    return run_with(options);
  }
  RunResult run_with(RunOptions options) {
    if (options.cwd.empty()) options.cwd = dir_.path();
    RunResult result = testing_support::run_program(CHAINCONV_BINARY, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    return result;
  }
  // Copies a fixture's CHAIN.TXT into `sub` of the run's directory, under `name`.
  void copy_chain(const std::string& fixture, const std::string& sub,
                  const std::string& name = "CHAIN.TXT") {
    const bool upper_case = fs::exists(kFixtures / fixture / "CHAIN.TXT");
    copy_input(fixture, upper_case ? "CHAIN.TXT" : "chain.txt", sub, name);
  }
  // Copies the drop file `file` of a fixture into `sub` of the run's directory, under `name`.
  void copy_input(const std::string& fixture, const std::string& file, const std::string& sub,
                  const std::string& name) {
    fs::create_directories(dir_ / sub);
    fs::copy_file(kFixtures / fixture / file, dir_ / sub / name,
                  fs::copy_options::overwrite_existing);
  }
  fs::path path(const std::string& sub) const { return dir_ / sub; }

  TempDir dir_;
};

}  // namespace testing_support
