// The fixture of the end-to-end tests: the built program run in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

inline const fs::path kFixtures = CHAINCONV_FIXTURES;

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
    fs::create_directories(dir_ / sub);
    for (const auto& e : fs::directory_iterator(kFixtures / fixture)) {
      if (e.is_regular_file()) fs::copy_file(e.path(), dir_ / sub / name);
    }
  }
  fs::path path(const std::string& sub) const { return dir_ / sub; }

  TempDir dir_;
};

}  // namespace testing_support
