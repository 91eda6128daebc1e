// The manual and the program cannot drift apart: every switch of the help text, every
// environment variable the program reads and the program's version appear in the page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "converter/converter.h"
#include "converter/version.h"
#include "doorutil/environment.h"

namespace {

std::string manual() {
  std::ifstream in(CHAINCONV_MANUAL_PAGE, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Manual, NamesEverySwitchOfTheHelpText) {
  const std::string page = manual();
  ASSERT_FALSE(page.empty());
  int switches = 0;
  std::string_view help = converter::kHelpText;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    std::string_view line = help.substr(0, end);
    help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    // "/A or -A      : ..." documents /A; "--version     : ..." documents --version.
    std::string name;
    if (line.starts_with("--")) {
      name = std::string(line.substr(0, line.find(' ')));
    } else if (line.starts_with("/") && line.size() > 1) {
      name = std::string(line.substr(0, 2));
    } else {
      continue;
    }
    ++switches;
    EXPECT_NE(page.find(".It Cm " + name), std::string::npos) << name;
  }
  EXPECT_EQ(switches, 16);  // the help text's switch lines, so a parse slip cannot pass empty
  EXPECT_NE(page.find("Cm --help"), std::string::npos);
}

TEST(Manual, NamesEveryEnvironmentVariableAndTheVersion) {
  const std::string page = manual();
  for (std::string_view name : doorutil::env::kAll) {
    EXPECT_NE(page.find("Ev " + std::string(name)), std::string::npos) << name;
  }
  EXPECT_NE(page.find("version " + std::string(converter::kVersion) + "."), std::string::npos);
  EXPECT_EQ(page.find("@PROJECT_VERSION@"), std::string::npos);
}

}  // namespace
