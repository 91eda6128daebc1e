// The manual and the program cannot drift apart: every switch of the help text, every
// environment variable the program reads and the program's version appear in the page.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "converter/converter.h"
#include "converter/version.h"
#include "doorutil/environment.h"
#include "doorutil/failure.h"
#include "recording_terminal.h"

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
      if (name.ends_with(':')) name.pop_back();  // "--dos-path=p=d: ..." has no space before it
      if (name.ends_with(',')) name.pop_back();  // "--help, /?    : ..."
    } else if (line.starts_with("/") && line.size() > 1) {
      name = std::string(line.substr(0, 2));
    } else {
      continue;
    }
    ++switches;
    // An item of its own, or beside another's: ".It Cm /H , Cm --help".
    const bool listed = page.find(".It Cm " + name) != std::string::npos ||
                        page.find(", Cm " + name + " ") != std::string::npos ||
                        page.find(", Cm " + name + "\n") != std::string::npos;
    EXPECT_TRUE(listed) << name;
  }
  EXPECT_EQ(switches, 27);  // the help text's switch lines, so a parse slip cannot pass empty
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

// Every message the program can print is in DIAGNOSTICS, with its placeholders as the page
// names them.
TEST(Manual, ListsEveryMessage) {
  using doorutil::FailureKind;
  const std::string page = manual();
  const std::string diagnostics = page.substr(page.find(".Sh DIAGNOSTICS"));
  const doorutil::Failure failures[] = {
      {FailureKind::kSwitchNotFound, "argument"},
      {FailureKind::kMissingKind, ""},
      {FailureKind::kBadNode, ""},
      {FailureKind::kBadInputKind, ""},
      {FailureKind::kCantOpen, "file"},
      {FailureKind::kTooFewLines, "file", 7, "KIND"},
      {FailureKind::kUtf16, "file", 0, "KIND"},
      {FailureKind::kNotUtf8, "file", 0, "BBSDEV.DRP"},
      {FailureKind::kBadVersion, "file", 0, "BBSDEV.DRP", "V"},
      {FailureKind::kBadComm, ""},
      {FailureKind::kBadLayout, "FILE", 7, {}, "what"},
      {FailureKind::kBothLayouts, ""},
      {FailureKind::kCouldNotOpen, "file"},
      {FailureKind::kBadSetting, "NAME"},
      {FailureKind::kSettingCodePage, "NAME", 7},
      {FailureKind::kWriteFailed, "file"},
  };
  for (const doorutil::Failure& f : failures) {
    testing_support::RecordingTerminal t;
    doorutil::Console console(t, false);
    converter::report(f, console);
    std::string message = t.stdout_bytes;
    for (const auto& w : t.screen) message += w.text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
    if (const auto seven = message.find('7'); seven != std::string::npos) message[seven] = 'N';
    EXPECT_NE(diagnostics.find(".It \"" + message + "\""), std::string::npos) << message;
  }
}

}  // namespace
