// End-to-end on Windows: drive letters and upper-cased directories, a directory with non-ASCII
// letters, a path past the old 260-character limit, read-only targets, a target another program
// holds open, and settings in the OEM code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kErrEnd;
using testing_support::kFixtures;
using testing_support::listed;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::upper;
using testing_support::write_file;
using Names = std::vector<std::string>;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string utf8(const std::u8string& s) {
  return std::string(s.begin(), s.end());
}

// The path as the program sees it: absolute, with backslashes, in UTF-8.
std::string windows_path(const fs::path& p) {
  return utf8(fs::absolute(p).make_preferred().u8string());
}

TEST_F(Program, DirectoriesAreUpperCasedAndJoinedWithABackslash) {
  copy_chain("dos_board", "node1");
  fs::create_directory(path("doors"));
  const std::string node = windows_path(path("node1"));
  const std::string doors = windows_path(path("doors"));
  // Given in lower case, with one trailing backslash, as a DOS board would.
  RunResult r = run({"/c", "/i" + lower(node) + "\\", "/o" + lower(doors)});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(listed(path("doors")), Names{"CALLINFO.BBS"});
  EXPECT_EQ(read_file(path("doors") / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  // An existing file in another case is the same file.
  write_file(path("doors") / "dorinfo1.def", "old");
  EXPECT_EQ(run({"/D", "/X", "/I" + node, "/O" + doors + "\\"}).status, 0);
  EXPECT_EQ(listed(path("doors")), (Names{"CALLINFO.BBS", "DORINFO1.DEF"}));
  EXPECT_EQ(read_file(path("doors") / "DORINFO1.DEF"),
            read_file(kFixtures / "dos_board/expected/dorinfo1.def-alias"));
  // Messages show the path as built from the arguments.
  r = run({"/C", "/i" + lower(node) + "\\missing\\"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + upper(node) + "\\MISSING\\CHAIN.TXT'!" + kErrEnd);
  EXPECT_EQ(r.err.find("\\\\?\\"), std::string::npos);
}

TEST_F(Program, TheRootOfADrive) {
  copy_chain("dos_board", "node1");
  const std::string drive = windows_path(path("node1")).substr(0, 2);  // "C:"
  const fs::path target = drive + "\\DORINFO1.DEF";
  if (fs::exists(target)) GTEST_SKIP() << target << " exists already: it is not touched";
  const RunResult r = run({"/D", "/I" + windows_path(path("node1")), "/O" + drive + "\\"});
  if (r.status == 1 && r.err.find("Could not open") != std::string::npos) {
    GTEST_SKIP() << "the root of " << drive << " cannot be written here";
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(target));
  std::error_code ec;
  fs::remove(target, ec);
}

TEST_F(Program, ADirectoryWithLettersBeyondAscii) {
  const fs::path dir = dir_.path() / fs::path(std::u8string(u8"N\u00f6d\u00e9 \u6771\u4eac"));
  fs::create_directory(dir);
  fs::copy_file(kFixtures / "dos_board" / "CHAIN.TXT", dir / "CHAIN.TXT");
  const std::string d = windows_path(dir);
  RunResult r = run({"/C", "/I" + d, "/O" + d});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  r = run({"/W", "/I" + d + "\\none"});
  EXPECT_EQ(r.status, 1);
  // Only the letters a to z change case; the others arrive as UTF-8, whole.
  EXPECT_EQ(r.err, "Can't Open '" + upper(d) + "\\NONE\\CHAIN.TXT'!" + kErrEnd);
}

TEST_F(Program, APathLongerThan260Characters) {
  fs::path dir = fs::absolute(dir_.path());
  while (dir.native().size() < 300) dir /= std::string(40, 'd');
  // The test makes the directories through the long-path form itself.
  const fs::path long_dir = L"\\\\?\\" + dir.make_preferred().native();
  fs::create_directories(long_dir);
  fs::copy_file(kFixtures / "dos_board" / "CHAIN.TXT", long_dir / "CHAIN.TXT");
  const std::string d = utf8(dir.u8string());
  ASSERT_GT(d.size(), 260u);
  for (const char* kind : {"/C", "/S", "/W"}) {
    const RunResult r = run({kind, "/I" + d, "/O" + d});
    EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
  }
  EXPECT_EQ(read_file(long_dir / "CALLINFO.BBS"),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  EXPECT_EQ(read_file(long_dir / "CHAIN.TXT"),
            read_file(kFixtures / "dos_board/expected/chain.txt"));
  EXPECT_TRUE(fs::exists(long_dir / "DOOR.SYS"));
  const RunResult r = run({"/D", "/I" + d + "\\none"});
  EXPECT_EQ(r.err, "Can't Open '" + upper(d) + "\\NONE\\CHAIN.TXT'!" + kErrEnd);
}

TEST_F(Program, AReadOnlyFileIsNotReplaced) {
  copy_chain("wwiv5_local", ".");  // its caller does not use ANSI: the message is on stderr
  write_file(path("CALLINFO.BBS"), "old");
  ::SetFileAttributesW(path("CALLINFO.BBS").c_str(), FILE_ATTRIBUTE_READONLY);
  const RunResult r = run({"/C"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'CALLINFO.BBS'!" + kErrEnd + "Permission denied" + kErrEnd);
  ::SetFileAttributesW(path("CALLINFO.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file(path("CALLINFO.BBS")), "old");
  EXPECT_EQ(listed(dir_.path()), (Names{"CALLINFO.BBS", "CHAIN.TXT"}));
}

TEST_F(Program, ATargetHeldOpenIsRetriedThenLeftWhole) {
  copy_chain("dos_board", ".");
  write_file(path("DORINFO1.DEF"), "old");
  // A door that still reads the old file, without letting it be deleted or renamed over.
  const HANDLE held =
      ::CreateFileW(path("DORINFO1.DEF").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = run({"/D"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::CloseHandle(held);
  EXPECT_EQ(r.status, 255);
  // The caller uses ANSI: the message is a sequence on standard output, with the system's
  // reason, and plain on standard error.
  EXPECT_EQ(r.out,
            "\x1B[0;31mCould not write 'DORINFO1.DEF'!\x1B[0m\x1B[0m\r\nPermission denied\x1B[0m");
  EXPECT_EQ(r.err, "Could not write 'DORINFO1.DEF'!\r\nPermission denied\r\n");
  EXPECT_GE(seconds, 0.8);  // about a second of retries before it gave up
  EXPECT_EQ(read_file(path("DORINFO1.DEF")), "old");
  EXPECT_EQ(listed(dir_.path()), (Names{"CHAIN.TXT", "DORINFO1.DEF"}));
  // Once it is closed, the same run succeeds.
  EXPECT_EQ(run({"/D"}).status, 0);
}

TEST_F(Program, SettingsAreWrittenInTheOemCodePage) {
  copy_chain("dos_board", ".");
  if (::GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page here is " << ::GetOEMCP();
  RunResult r = run({"/D"}, {"CHAINCONV_CITY=Z\xC3\xBCrich"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(path("DORINFO1.DEF")).find("\r\nZ\x81rich\r\n"), std::string::npos);
  // A character the code page lacks is refused, naming the code page; a control character is
  // reported first.
  r = run({"/D"}, {"CHAINCONV_CITY=\xE6\x9D\xB1\xE4\xBA\xAC"});  // Tokyo in kanji
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "CHAINCONV_CITY holds a character that code page 437 lacks!" + kErrEnd);
  r = run({"/D"}, {"CHAINCONV_CITY=\xE6\x9D\xB1\t"});
  EXPECT_EQ(r.err, "CHAINCONV_CITY must not contain control characters!" + kErrEnd);
}

}  // namespace
