// The manual and the program cannot drift apart: every switch of the help text, every
// environment variable the program reads and the program's version appear in the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "converter/converter.h"
#include "converter/version.h"
#include "doorutil/environment.h"
#include "doorutil/failure.h"
#include "doorutil/layouts.h"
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
  const std::string help_text = converter::help_text();
  std::string_view help = help_text;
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
  EXPECT_EQ(switches, 32);  // the help text's switch lines, so a parse slip cannot pass empty
  EXPECT_NE(page.find("Cm --help"), std::string::npos);
}

TEST(Manual, NamesEveryEnvironmentVariableLayoutAndTheVersion) {
  const std::string page = manual();
  for (doorutil::Layout layout : doorutil::kLayouts) {
    std::string name = doorutil::layout_name(layout, 1);
    if (layout == doorutil::Layout::kDorinfo) name = "DORINFO";
    EXPECT_NE(page.find(name), std::string::npos) << name;
    const std::string file = doorutil::drop_file_name(layout, 1);
    EXPECT_NE(page.find(file), std::string::npos) << file;
  }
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
      {FailureKind::kBadLayoutName, "--from"},
      {FailureKind::kBadDoordropIni, ""},
      {FailureKind::kBadDorinfoNames, ""},
      {FailureKind::kCantOpen, "file"},
      {FailureKind::kTooFewLines, "file", 7, "KIND"},
      {FailureKind::kTooShort, "file", 7, "KIND", "M"},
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
      {FailureKind::kUntrustedLayout, "f"},
      {FailureKind::kBadBbsdevDrp, ""},
      {FailureKind::kOutOfMemory, ""},
      {FailureKind::kBadDosPath, ""},
      {FailureKind::kBadMaxMinutes, ""},
      {FailureKind::kRunNeedsCommand, ""},
      {FailureKind::kRunNotConverting, ""},
      {FailureKind::kConnectNeedsRun, ""},
      {FailureKind::kBadConnectTimeout, ""},
      {FailureKind::kBadPlaceholder, "{name}"},
      {FailureKind::kFdNeedsConnection, ""},
      {FailureKind::kNotASocket, "N"},
      {FailureKind::kCouldNotConnect, "ADDRESS:PORT"},
      {FailureKind::kUntrustedProgram, "P"},
      {FailureKind::kCouldNotStart, "PROGRAM", 127},
      {FailureKind::kReadBackNeedsRun, ""},
  };
  // Every kind of failure is listed here.
  EXPECT_EQ(std::size(failures), static_cast<std::size_t>(FailureKind::kReadBackNeedsRun) + 1);
  for (const doorutil::Failure& f : failures) {
    testing_support::RecordingTerminal t;
    doorutil::Console console(t, false);
    converter::report(f, console);
    std::string message = t.stdout_bytes;
    for (const auto& w : t.screen) message += w.text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.pop_back();
    }
    if (const auto seven = message.find('7'); seven != std::string::npos && f.count == 7) {
      message[seven] = 'N';
    }
    // The page writes a backslash as \e.
    for (std::size_t at = message.find('\\'); at != std::string::npos;
         at = message.find('\\', at + 2)) {
      message.insert(at + 1, "e");
    }
    EXPECT_NE(diagnostics.find(".It \"" + message + "\""), std::string::npos) << message;
  }
}

// The README's table of messages names only messages the program prints, and its layouts are the
// program's: each message as the program writes it, with what is between quotes left open.
TEST(Readme, NamesTheProgramsMessagesAndLayouts) {
  using doorutil::FailureKind;
  std::ifstream in(CHAINCONV_README, std::ios::binary);
  const std::string readme(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(readme.empty());
  // A message with every quoted part as "'*'", and "…" as any text.
  const auto skeleton = [](std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A quote opens after a space, not in "Can't".
      if (text[i] == '\'' && (i == 0 || text[i - 1] == ' ')) {
        const std::size_t close = text.find('\'', i + 1);
        out += "'*'";
        i = close == std::string::npos ? text.size() : close;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::vector<std::string> program;
  for (int k = 0; k <= static_cast<int>(FailureKind::kReadBackNeedsRun); ++k) {
    doorutil::Failure f{static_cast<FailureKind>(k), "x", 12, "DOOR.SYS", "2.0"};
    if (f.kind == FailureKind::kTooShort) f = {f.kind, "x", 300, "EXITINFO.BBS", "452"};
    // Subjects shown unquoted, as the README's rows spell them.
    if (f.kind == FailureKind::kCouldNotConnect) f.subject = "127.0.0.1:PORT";
    if (f.kind == FailureKind::kNotASocket) f.subject = "N";
    program.push_back(skeleton(converter::message_of(f).text));
    if (f.kind == FailureKind::kBadSetting)
      program.push_back("NAME must not contain control characters!");
  }
  program.push_back("Could not log to '*'!");
  int rows = 0;
  for (std::size_t at = readme.find("\n| `"); at != std::string::npos;
       at = readme.find("\n| `", at + 1)) {
    const std::size_t end = readme.find("` |", at);
    std::string message = readme.substr(at + 4, end - at - 4);
    if (message.find('!') == std::string::npos) continue;  // not a message's row
    message = message.substr(0, message.find('!') + 1);
    // "Not a DOOR.SYS: '…' has only 12 lines!" as the program writes it for 12.
    const std::string shape = skeleton(message);
    ++rows;
    EXPECT_NE(std::find(program.begin(), program.end(), shape), program.end()) << message;
  }
  EXPECT_GE(rows, 10);  // the table was found
  for (doorutil::Layout layout : doorutil::kLayouts) {
    std::string name = doorutil::layout_name(layout, 1);
    if (layout == doorutil::Layout::kDorinfo) name = "DORINFOn.DEF";
    EXPECT_NE(readme.find(name), std::string::npos) << name;
  }
}

}  // namespace
