// The file-system side on POSIX: drop-file names in any letter case, reading only regular
// files, and replacing files without ever losing the old one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "chain_lines.h"
#include "chain_parse.h"
#include "doorutil/drop_file.h"
#include "doorutil/platform.h"
#include "recording_terminal.h"
#include "temp_dir.h"

namespace doorutil {
namespace {

using testing_support::ChainParse;
using testing_support::parse_chain;

namespace fs = std::filesystem;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Sets a file's modification time, to the nanosecond.
void set_mtime(const fs::path& p, long sec, long nsec) {
  const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

std::string opened(const std::string& dir) {
  platform::InputOpen input = platform::open_drop_file(dir, "chain.txt");
  if (!input.file) return "refused " + input.path;
  char buffer[64];
  const long n = input.file->read(buffer, sizeof buffer);
  return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

TEST(OpenDropFile, ReadsTheMostRecentlyModifiedSpelling) {
  TempDir dir;
  const std::string d = dir.path().string();
  EXPECT_EQ(opened(d), "refused " + d + "/chain.txt");  // nothing there yet
  write_file(dir / "Chain.Txt", "Chain.Txt");
  write_file(dir / "CHAIN.txt", "CHAIN.txt");
  write_file(dir / "CHAIN.TXT", "CHAIN.TXT");
  write_file(dir / "chain.txt", "chain.txt");
  // Equal times go by the order chain.txt, CHAIN.TXT, then the others in byte order.
  for (const char* name : {"chain.txt", "CHAIN.TXT", "CHAIN.txt", "Chain.Txt"}) {
    set_mtime(dir / name, 1000, 0);
  }
  EXPECT_EQ(opened(d), "chain.txt");
  fs::remove(dir / "chain.txt");
  EXPECT_EQ(opened(d), "CHAIN.TXT");
  fs::remove(dir / "CHAIN.TXT");
  EXPECT_EQ(opened(d), "CHAIN.txt");
  // One nanosecond later wins, in either direction of the order.
  set_mtime(dir / "Chain.Txt", 1000, 1);
  EXPECT_EQ(opened(d), "Chain.Txt");
  write_file(dir / "chain.txt", "chain.txt");
  set_mtime(dir / "chain.txt", 1000, 2);
  EXPECT_EQ(opened(d), "chain.txt");
  set_mtime(dir / "chain.txt", 999, 999999999);
  EXPECT_EQ(opened(d), "Chain.Txt");
}

TEST(OpenDropFile, JudgesALinkByWhatItPointsToAndNeverFallsBack) {
  TempDir dir;
  const std::string d = dir.path().string();
  write_file(dir / "chain.txt", "chain.txt");
  set_mtime(dir / "chain.txt", 2000, 0);
  write_file(dir / "real", "via link");
  set_mtime(dir / "real", 3000, 0);
  fs::create_symlink("real", dir / "CHAIN.TXT");  // the link itself is new, its target newer
  EXPECT_EQ(opened(d), "via link");
  set_mtime(dir / "real", 1000, 0);
  EXPECT_EQ(opened(d), "chain.txt");
  // The newest spelling is a directory: it is refused by its name, not replaced by another.
  fs::remove(dir / "CHAIN.TXT");
  fs::create_directory(dir / "CHAIN.TXT");
  set_mtime(dir / "CHAIN.TXT", 4000, 0);
  EXPECT_EQ(opened(d), "refused " + d + "/CHAIN.TXT");
}

TEST(OpenDropFile, EmptyDirectoryIsTheCurrentOne) {
  TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  write_file(dir / "CHAIN.TXT", "x");
  platform::InputOpen input = platform::open_drop_file("", "chain.txt");
  EXPECT_TRUE(input.file.has_value());
  EXPECT_EQ(input.path, "CHAIN.TXT");
  EXPECT_EQ(platform::open_drop_file("/", "chain.txt").path, "/chain.txt");
  fs::current_path(old);
}

TEST(WriteDropFile, WritesTheLowerCaseNameAndEveryOtherSpelling) {
  TempDir dir;
  const std::string d = dir.path().string();
  write_file(dir / "DORINFO1.DEF", "old");
  write_file(dir / "DorInfo1.Def", "old");
  write_file(dir / "dorinfo1.def.bak", "keep");
  const platform::ReplaceResult r = platform::write_drop_file(d, "dorinfo1.def", "new\r\n");
  EXPECT_EQ(r.status, platform::ReplaceStatus::kOk);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"DORINFO1.DEF", "DorInfo1.Def",
                                                            "dorinfo1.def", "dorinfo1.def.bak"}));
  for (const char* name : {"DORINFO1.DEF", "DorInfo1.Def", "dorinfo1.def"}) {
    EXPECT_EQ(read_file(dir / name), "new\r\n") << name;
  }
  EXPECT_EQ(read_file(dir / "dorinfo1.def.bak"), "keep");
  // A spelling that cannot be replaced ends the run with its name, and every spelling is
  // checked first: none is replaced, also those before it.
  fs::remove(dir / "DorInfo1.Def");
  fs::create_directory(dir / "DorInfo1.Def");
  const platform::ReplaceResult bad = platform::write_drop_file(d, "dorinfo1.def", "newer");
  EXPECT_EQ(bad.status, platform::ReplaceStatus::kOpenFailed);
  EXPECT_EQ(bad.path, d + "/DorInfo1.Def");
  EXPECT_EQ(read_file(dir / "dorinfo1.def"), "new\r\n");
  EXPECT_EQ(read_file(dir / "DORINFO1.DEF"), "new\r\n");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"DORINFO1.DEF", "DorInfo1.Def",
                                                            "dorinfo1.def", "dorinfo1.def.bak"}));
  // A node letter keeps its case: it is part of the name door kits look for.
  EXPECT_EQ(platform::write_drop_file(d, "dorinfoA.def", "a").status, platform::ReplaceStatus::kOk);
  EXPECT_EQ(read_file(dir / "dorinfoA.def"), "a");
}

TEST(ReadChain, FromDiskInAnyCase) {
  TempDir dir;
  const std::string text =
      testing_support::join_lines(testing_support::chain_lines({{14, "1"}}), "\r\n");
  write_file(dir / "CHAIN.TXT", text);
  testing_support::RecordingTerminal t;
  Console console(t, false);
  ReadRequest request;
  const auto read = read_drop_file(dir.path().string(), request, console);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->record, *parse_chain(text, std::string(Placeholders::kDefaultCity), "").record);
  EXPECT_EQ(console.ansi_ok(), 1);  // line 14 asked for ANSI
}

TEST(ReadChain, OnlyRegularFilesAreRead) {
  TempDir dir;
  const std::string d = dir.path().string();
  testing_support::RecordingTerminal t;
  Console console(t, false);
  auto refused = [&](const std::string& sub) {
    const auto record = read_drop_file(d + "/" + sub, ReadRequest{}, console);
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

platform::ReplaceStatus replace(const fs::path& dir, const std::string& name,
                                std::string_view content) {
  return platform::write_drop_file(dir.string(), name, content).status;
}

TEST(WriteDropFile, NewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  const mode_t old = ::umask(027);
  EXPECT_EQ(replace(dir.path(), "new.bbs", "abc\r\n"), platform::ReplaceStatus::kOk);
  ::umask(old);
  EXPECT_EQ(read_file(dir / "new.bbs"), "abc\r\n");
  EXPECT_EQ(mode_of(dir / "new.bbs"), 0640u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"new.bbs"});
}

TEST(WriteDropFile, KeepsOnlyPermissionBitsAndReplacesThroughAnOwnSymlink) {
  TempDir dir;
  write_file(dir / "real" / "target.bbs", "old");
  ::chmod((dir / "real" / "target.bbs").c_str(), 06755);
  fs::create_directory(dir / "out");
  fs::create_symlink("../real/target.bbs", dir / "out" / "callinfo.bbs");
  EXPECT_EQ(replace(dir / "out", "callinfo.bbs", "new"), platform::ReplaceStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(dir / "out" / "callinfo.bbs"));
  EXPECT_EQ(read_file(dir / "real" / "target.bbs"), "new");
  EXPECT_EQ(mode_of(dir / "real" / "target.bbs"), 0755u);  // no set-id bits
  EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target.bbs"});
  EXPECT_EQ(names_in(dir / "out"), std::vector<std::string>{"callinfo.bbs"});
}

TEST(WriteDropFile, ADanglingSymlinkGetsItsTargetCreated) {
  TempDir dir;
  fs::create_symlink("made.bbs", dir / "link.bbs");
  EXPECT_EQ(replace(dir.path(), "link.bbs", "x"), platform::ReplaceStatus::kOk);
  EXPECT_TRUE(fs::is_symlink(dir / "link.bbs"));
  EXPECT_EQ(read_file(dir / "made.bbs"), "x");
}

TEST(WriteDropFile, RefusesWhatCannotBeCreated) {
  TempDir dir;
  fs::create_directory(dir / "callinfo.bbs");
  EXPECT_EQ(replace(dir.path(), "callinfo.bbs", "x"), platform::ReplaceStatus::kOpenFailed);
  EXPECT_EQ(replace(dir / "missing", "callinfo.bbs", "x"), platform::ReplaceStatus::kOpenFailed);
  fs::create_symlink("loop.bbs", dir / "loop.bbs");
  EXPECT_EQ(replace(dir.path(), "loop.bbs", "x"), platform::ReplaceStatus::kOpenFailed);
  fs::create_symlink("sub/", dir / "dir.bbs");
  EXPECT_EQ(replace(dir.path(), "dir.bbs", "x"), platform::ReplaceStatus::kOpenFailed);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"callinfo.bbs", "dir.bbs", "loop.bbs"}));
}

// What only root can set up: links and files that belong to another user. That user's group
// differs from its uid, so a check of the group in place of the owner shows.
class AsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  }
  static constexpr uid_t kOther = 4242;
  static constexpr gid_t kOtherGroup = 4343;
  static void give_away(const fs::path& p, uid_t uid = kOther, gid_t gid = kOtherGroup) {
    ASSERT_EQ(::lchown(p.c_str(), uid, gid), 0);
  }
};

// Whether a name is used depends on the directory that holds it: in a private one (the running
// user's or root's, written by nobody else) anything is used, links whoever owns them included;
// in a shared one no link is followed, a file with a second hard link is not read, and with
// the sticky bit only the names of the running user, the directory's owner and root are used.
struct TrustCase {
  const char* name;
  mode_t dir_mode;
  uid_t dir_owner;
  bool link;  // the names are links, else files
  uid_t owner;
  gid_t group;
  bool second_link;  // the input file has another hard link
  bool used;         // the input is read and the output replaced
  bool replaced;     // the output is replaced (differs from `used` for hard links)
};

TEST_F(AsRoot, TheDirectoryDecidesWhichNamesAreUsed) {
  constexpr uid_t kThird = 4244;
  const std::vector<TrustCase> cases = {
      {"private, another user's link", 0755, 0, true, kOther, 0, false, true, true},
      {"private, another user's file", 0700, 0, false, kOther, kOtherGroup, false, true, true},
      {"private, a second hard link", 0755, 0, false, 0, 0, true, true, true},
      {"world-writable, root's link", 0777, 0, true, 0, 0, false, false, false},
      {"group-writable, root's link", 0775, 0, true, 0, 0, false, false, false},
      {"another user's, root's link", 0755, kOther, true, 0, 0, false, false, false},
      {"another user's, its own link", 0755, kOther, true, kOther, kOtherGroup, false, false,
       false},
      {"world-writable, another user's link of group 0", 0777, 0, true, kOther, 0, false, false,
       false},
      {"world-writable, a second hard link", 0777, 0, false, 0, 0, true, false, true},
      {"world-writable, another user's file", 0777, 0, false, kOther, 0, false, true, true},
      {"sticky, another user's file", 01777, 0, false, kOther, 0, false, false, false},
      {"sticky, a file of group 0", 01777, 0, false, kThird, 0, false, false, false},
      {"sticky, root's file", 01777, 0, false, 0, kOtherGroup, false, true, true},
      {"sticky, the directory owner's file", 01777, kOther, false, kOther, kOtherGroup, false, true,
       true},
      {"sticky, root's link", 01777, 0, true, 0, 0, false, false, false},
  };
  TempDir dir;
  const std::string chain = testing_support::join_lines(testing_support::chain_lines(), "\r\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TrustCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path node = dir / ("node" + std::to_string(i));
    const fs::path real = dir / ("real" + std::to_string(i));
    fs::create_directories(node);
    fs::create_directories(real);
    write_file(real / "chain.txt", chain);
    write_file(real / "callinfo.bbs", "old");
    if (c.link) {
      fs::create_symlink(real / "chain.txt", node / "chain.txt");
      fs::create_symlink(real / "callinfo.bbs", node / "callinfo.bbs");
    } else {
      write_file(node / "chain.txt", chain);
      write_file(node / "callinfo.bbs", "old");
    }
    if (c.second_link) fs::create_hard_link(node / "chain.txt", real / "second.txt");
    give_away(node / "chain.txt", c.owner, c.group);
    give_away(node / "callinfo.bbs", c.owner, c.group);
    ASSERT_EQ(::chmod(node.c_str(), c.dir_mode), 0);
    give_away(node, c.dir_owner, 0);

    const std::string read = opened(node.string());
    if (c.used) {
      EXPECT_EQ(read, chain.substr(0, read.size()));
      EXPECT_FALSE(read.empty());
    } else {
      EXPECT_EQ(read, "refused " + (node / "chain.txt").string());
    }
    const platform::ReplaceResult r =
        platform::write_drop_file(node.string(), "callinfo.bbs", "new");
    EXPECT_EQ(r.status,
              c.replaced ? platform::ReplaceStatus::kOk : platform::ReplaceStatus::kOpenFailed);
    EXPECT_EQ(r.path, (node / "callinfo.bbs").string());
    const fs::path written = c.link ? real / "callinfo.bbs" : node / "callinfo.bbs";
    EXPECT_EQ(read_file(written), c.replaced ? "new" : "old");
    EXPECT_EQ(fs::is_symlink(node / "callinfo.bbs"), c.link);
    if (c.link) {
      EXPECT_EQ(read_file(real / "chain.txt"), chain);
    }
  }
}

// A link that leads through a directory is followed only where each link sits in a private
// directory; a shared directory on the way ends the walk as a missing one would.
TEST_F(AsRoot, DirectoriesOnTheWayAreJudgedLikeNames) {
  TempDir dir;
  write_file(dir / "target" / "chain.txt",
             testing_support::join_lines(testing_support::chain_lines(), "\r\n"));
  fs::create_directories(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
  fs::create_directory_symlink(dir / "target", dir / "shared" / "node");
  fs::create_directory_symlink(dir / "target", dir / "node");
  give_away(dir / "node", kOther, 0);
  // Root's own link in the shared directory is not followed, as a component or as a target.
  EXPECT_EQ(opened((dir / "shared" / "node").string()),
            "refused " + (dir / "shared" / "node" / "chain.txt").string());
  EXPECT_EQ(replace(dir / "shared" / "node", "door.sys", "x"),
            platform::ReplaceStatus::kOpenFailed);
  fs::create_symlink("../shared/node/chain.txt", dir / "via.txt");
  fs::create_directories(dir / "in");
  fs::create_symlink("../via.txt", dir / "in" / "chain.txt");
  EXPECT_EQ(opened((dir / "in").string()), "refused " + (dir / "in" / "chain.txt").string());
  // Another user's link in the private directory is followed.
  EXPECT_NE(opened((dir / "node").string()).find("Robert Smith"), std::string::npos);
  EXPECT_EQ(replace(dir / "node", "door.sys", "x"), platform::ReplaceStatus::kOk);
  EXPECT_EQ(read_file(dir / "target" / "door.sys"), "x");
  EXPECT_EQ(names_in(dir / "shared"), std::vector<std::string>{"node"});
}

TEST_F(AsRoot, TheNewFileKeepsTheOldOwnerAndGroup) {
  TempDir dir;
  write_file(dir / "door.sys", "old");
  ::chmod((dir / "door.sys").c_str(), 0600);
  give_away(dir / "door.sys");
  EXPECT_EQ(replace(dir.path(), "door.sys", "new"), platform::ReplaceStatus::kOk);
  struct stat st;
  ASSERT_EQ(::lstat((dir / "door.sys").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(st.st_gid, kOtherGroup);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(dir / "door.sys"), "new");
  // A read-only file is replaced by root, as cp would.
  ::chmod((dir / "door.sys").c_str(), 0444);
  EXPECT_EQ(replace(dir.path(), "door.sys", "newer"), platform::ReplaceStatus::kOk);
  EXPECT_EQ(read_file(dir / "door.sys"), "newer");
  EXPECT_EQ(mode_of(dir / "door.sys"), 0444u);
}

}  // namespace
}  // namespace doorutil
