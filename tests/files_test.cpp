// The file-system side on POSIX: drop-file names in any letter case, reading only regular
// files, and replacing files without ever losing the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "chain_lines.h"
#include "doorutil/chain.h"
#include "doorutil/platform.h"
#include "recording_terminal.h"
#include "temp_dir.h"

namespace doorutil {
namespace {

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(DropFilePath, PrefersLowerThenUpperThenAnyOtherSpelling) {
  TempDir dir;
  const std::string d = dir.path().string();
  EXPECT_EQ(platform::drop_file_path(d, "CHAIN.TXT"), d + "/chain.txt");  // nothing there yet
  write_file(dir / "Chain.Txt", "");
  write_file(dir / "CHAIN.txt", "");
  EXPECT_EQ(platform::drop_file_path(d, "CHAIN.TXT"), d + "/CHAIN.txt");  // first in order
  write_file(dir / "CHAIN.TXT", "");
  EXPECT_EQ(platform::drop_file_path(d, "CHAIN.TXT"), d + "/CHAIN.TXT");
  write_file(dir / "chain.txt", "");
  EXPECT_EQ(platform::drop_file_path(d, "CHAIN.TXT"), d + "/chain.txt");
  EXPECT_EQ(platform::drop_file_path(d, "DORINFO1.DEF"), d + "/dorinfo1.def");
  EXPECT_EQ(platform::drop_file_path(d + "/missing", "DORINFO1.DEF"), d + "/missing/dorinfo1.def");
}

TEST(DropFilePath, EmptyDirectoryIsTheCurrentOne) {
  TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  write_file(dir / "CALLINFO.BBS", "");
  EXPECT_EQ(platform::drop_file_path("", "CALLINFO.BBS"), "CALLINFO.BBS");
  EXPECT_EQ(platform::drop_file_path("", "CHAIN.TXT"), "chain.txt");
  fs::current_path(old);
}

TEST(ReadChain, FromDiskInAnyCase) {
  TempDir dir;
  const std::string text =
      testing_support::join_lines(testing_support::chain_lines({{14, "1"}}), "\r\n");
  write_file(dir / "CHAIN.TXT", text);
  testing_support::RecordingTerminal t;
  Console console(t, false);
  const auto record = readchain(dir.path().string(), true, "CITY", console);
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(*record, *parse_chain(text, true, "CITY", "").record);
  EXPECT_EQ(console.ansi_ok(), 1);  // line 14 asked for ANSI
}

TEST(ReadChain, OnlyRegularFilesAreRead) {
  TempDir dir;
  const std::string d = dir.path().string();
  testing_support::RecordingTerminal t;
  Console console(t, false);
  auto refused = [&](const std::string& sub) {
    const auto record = readchain(d + "/" + sub, false, "", console);
    if (record.ok()) return std::string("read");
    EXPECT_EQ(record.failure().kind, FailureKind::kCantOpen);
    return record.failure().subject;
  };
  EXPECT_EQ(refused("none"), d + "/none/chain.txt");
  fs::create_directories(dir / "dir" / "chain.txt");
  EXPECT_EQ(refused("dir"), d + "/dir/chain.txt");
  fs::create_directory(dir / "fifo");
  ASSERT_EQ(::mkfifo((dir / "fifo" / "chain.txt").c_str(), 0600), 0);
  EXPECT_EQ(refused("fifo"), d + "/fifo/chain.txt");  // no writer: must not block
  fs::create_directory(dir / "dev");
  fs::create_symlink("/dev/zero", dir / "dev" / "CHAIN.TXT");
  EXPECT_EQ(refused("dev"), d + "/dev/CHAIN.TXT");
  EXPECT_EQ(console.ansi_ok(), 0);
}

mode_t mode_of(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(ReplaceFile, NewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  const mode_t old = ::umask(027);
  EXPECT_EQ(platform::replace_file((dir / "new.bbs").string(), "abc\r\n"),
            platform::ReplaceStatus::kOk);
  ::umask(old);
  EXPECT_EQ(read_file(dir / "new.bbs"), "abc\r\n");
  EXPECT_EQ(mode_of(dir / "new.bbs"), 0640u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"new.bbs"});
}

TEST(ReplaceFile, KeepsPermissionBitsAndReplacesThroughASymlink) {
  TempDir dir;
  write_file(dir / "real" / "target.bbs", "old");
  ::chmod((dir / "real" / "target.bbs").c_str(), 0604);
  fs::create_directory(dir / "out");
  fs::create_symlink("../real/target.bbs", dir / "out" / "callinfo.bbs");
  EXPECT_EQ(platform::replace_file((dir / "out" / "callinfo.bbs").string(), "new"),
            platform::ReplaceStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(dir / "out" / "callinfo.bbs"));
  EXPECT_EQ(read_file(dir / "real" / "target.bbs"), "new");
  EXPECT_EQ(mode_of(dir / "real" / "target.bbs"), 0604u);
  EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target.bbs"});
  EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{"callinfo.bbs"});
}

TEST(ReplaceFile, ADanglingSymlinkGetsItsTargetCreated) {
  TempDir dir;
  fs::create_symlink("made.bbs", dir / "link.bbs");
  EXPECT_EQ(platform::replace_file((dir / "link.bbs").string(), "x"), platform::ReplaceStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(dir / "link.bbs"));
  EXPECT_EQ(read_file(dir / "made.bbs"), "x");
}

TEST(ReplaceFile, RefusesWhatCannotBeCreated) {
  TempDir dir;
  fs::create_directory(dir / "callinfo.bbs");
  EXPECT_EQ(platform::replace_file((dir / "callinfo.bbs").string(), "x"),
            platform::ReplaceStatus::kOpenFailed);
  EXPECT_EQ(platform::replace_file((dir / "missing" / "callinfo.bbs").string(), "x"),
            platform::ReplaceStatus::kOpenFailed);
  fs::create_symlink("loop.bbs", dir / "loop.bbs");
  EXPECT_EQ(platform::replace_file((dir / "loop.bbs").string(), "x"),
            platform::ReplaceStatus::kOpenFailed);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"callinfo.bbs", "loop.bbs"}));
}

}  // namespace
}  // namespace doorutil
