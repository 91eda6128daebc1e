// End-to-end: trust is inherited down the path, and in a shared directory root reads only what
// the directory's writers could read themselves and lends an old file's mode only in a door's
// own directory. Each attack is made by an unprivileged user against a root run.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "attacker.h"
#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Attacker;
using testing_support::chain_lines;
using testing_support::Exchanger;
using testing_support::join_lines;
using testing_support::kAttacker;
using testing_support::kAttackerGroup;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::write_file;

const std::string kSecret = join_lines(chain_lines({{3, "Secret Name"}}), "\r\n");

class Trust : public Attacker {
 protected:
  void SetUp() override {
    Attacker::SetUp();
    if (IsSkipped()) return;
    fs::create_directory(path("out"));
  }
  // A file of root's with this mode, put at `name`.
  void root_file(const fs::path& name, mode_t mode, const std::string& text = kSecret) {
    fs::create_directories(name.parent_path());
    write_file(name, text);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
  }
  // A directory of `uid`:`gid` with this mode.
  void directory(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directories(path(name));
    ASSERT_EQ(::chown(path(name).c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path(name).c_str(), mode), 0);
  }
  // Converts and explains `dir`'s CHAIN.TXT as root: refused, and the secret reaches no output.
  void expect_refused(const std::string& dir, const std::string& shown_name = "chain.txt") {
    SCOPED_TRACE(dir);
    const std::string message = "Can't Open '" + dir + "/" + shown_name + "'!\n";
    RunResult r = convert({"/W", "/X", "-I" + dir, "/Oout"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message);
    EXPECT_TRUE(fs::is_empty(path("out")));
    for (const char* mode : {"--json", "--explain"}) {
      r = convert({"-I" + dir, mode});
      EXPECT_EQ(r.status, 1) << mode;
      EXPECT_EQ(r.out, "") << mode;
      EXPECT_EQ(r.err, message) << mode;
    }
  }
  // The attacker's nodes/, holding root's node 1 with a public file and node 2 with a secret of
  // these modes; with `renamed`, the attacker's three renames have put node 2 at nodes/node1.
  void nodes(mode_t node2, mode_t secret, bool renamed) {
    directory("nodes", kAttacker, kAttackerGroup, 0755);
    directory("nodes/node1", 0, 0, 0755);
    directory("nodes/node2", 0, 0, node2);
    root_file(path("nodes/node1/chain.txt"), 0644, join_lines(chain_lines(), "\r\n"));
    root_file(path("nodes/node2/chain.txt"), secret);
    if (renamed) {
      attacker_runs("/bin/sh", {"-c", "cd nodes && mv node1 t && mv node2 node1 && mv t node2"});
    }
  }
  void expect_read(const std::string& dir) {
    SCOPED_TRACE(dir);
    const RunResult r = convert({"/W", "/X", "-I" + dir, "/Oout"});
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove(path("out/chain.txt"));
  }
};

using RacedTrust = testing_support::Raced<Trust>;

// Root leaves a 0600 file where another user can rename it: in that user's directory, or in a
// directory writable by that user's group. Renamed to chain.txt, it is not read for them.
TEST_F(Trust, ARootOnlyFileRenamedIntoPlaceIsNotRead) {
  directory("evil", kAttacker, kAttackerGroup, 0755);
  directory("group", 0, kAttackerGroup, 0775);
  for (const char* dir : {"evil", "group"}) {
    root_file(path(dir) / "notes", 0600);
    attacker_runs("/bin/mv", {std::string(dir) + "/notes", std::string(dir) + "/chain.txt"});
    expect_refused(dir);
    // Another spelling beside a readable chain.txt refuses the run as well: it takes part in
    // choosing the newest.
    fs::rename(path(dir) / "chain.txt", path(dir) / "CHAIN.TXT");
    root_file(path(dir) / "chain.txt", 0644, join_lines(chain_lines(), "\r\n"));
    expect_refused(dir, "CHAIN.TXT");
    fs::remove(path(dir) / "CHAIN.TXT");
  }
}

// What the writers could read themselves is read: a file readable by others anywhere; the
// directory owner's own file; a file of the directory's group with group read. Group read of
// another group is not others' read, and owner read of another owner is not the owner's.
TEST_F(Trust, TheWritersOwnReadsAreReadAndNothingElse) {
  directory("evil", kAttacker, kAttackerGroup, 0755);
  directory("group", 0, kAttackerGroup, 0770);
  directory("world", 0, 0, 0757);  // root's, but others may write it
  struct Case {
    const char* dir;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool read;
  };
  for (const Case& c :
       {Case{"evil", 0, 0, 0644, true}, Case{"evil", 0, 0, 0604, true},
        Case{"evil", 0, 0, 0640, false}, Case{"evil", kAttacker, kAttackerGroup, 0600, true},
        Case{"evil", kAttacker, 0, 0060, false}, Case{"evil", 0, kAttackerGroup, 0640, false},
        Case{"group", 0, kAttackerGroup, 0640, true}, Case{"group", 0, kAttackerGroup, 0600, false},
        Case{"group", 0, 0, 0640, false}, Case{"group", kAttacker, 0, 0600, false},
        Case{"group", 0, 0, 0604, true}, Case{"world", 0, 0, 0600, false},
        Case{"world", 0, 0, 0640, false}, Case{"world", 0, 0, 0604, true}}) {
    SCOPED_TRACE(std::string(c.dir) + " mode " + std::to_string(c.mode) + " uid " +
                 std::to_string(c.uid) + " gid " + std::to_string(c.gid));
    const fs::path file = path(c.dir) / "chain.txt";
    root_file(file, c.mode);
    ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (c.read) {
      expect_read(c.dir);
    } else {
      expect_refused(c.dir);
    }
  }
}

// The files a board writes in its own node directory (0775, the board's account) are read: they
// are 0644, or the board's own.
TEST_F(Trust, ABoardsNodeDirectoryIsStillRead) {
  directory("node", kAttacker, kAttackerGroup, 0775);
  // The board's files where the attacker can read them: the checkout may sit in a directory
  // nobody else can enter.
  const fs::path board = path("board");
  fs::create_directory(board);
  for (const auto& entry :
       fs::directory_iterator(testing_support::kFixtures / "boards/sbbs/c2_telnet38400")) {
    fs::copy_file(entry.path(), board / entry.path().filename());
  }
  for (auto [file, kind] : {std::pair{"chain.txt", "/FW"},
                            {"door.sys", "/FS"},
                            {"door32.sys", "/F3"},
                            {"callinfo.bbs", "/FC"},
                            {"dorinfo1.def", "/FD"}}) {
    SCOPED_TRACE(file);
    attacker_runs("/bin/sh", {"-c", "umask 002; cat >node/" + std::string(file) + " <" +
                                        (board / file).string()});
    RunResult r = convert({kind, "-Inode", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = convert({kind, "/W", "-Inode", "/Oout"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The board's own file of its group, even where others may not read it; not root's.
    const std::string name = (path("node") / file).string();
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    r = convert({kind, "-Inode", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(::chown(name.c_str(), 0, 0), 0);
    r = convert({kind, "-Inode", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
  }
}

// A layout chooses the name of a file root writes in the door's directory, and its text: it is
// read only when nobody but root could have changed it or what its path leads to. The attacker
// aims its #name at the door's start script.
TEST_F(Trust, ALayoutFileIsTrustedAsAProgramIs) {
  directory("evil", kAttacker, kAttackerGroup, 0755);
  directory("evil/private", 0, 0, 0700);
  directory("private", 0, 0, 0700);
  directory("door", 0, 0, 0755);
  root_file(path("door/start.sh"), 0755, "#!/bin/sh\nexec ./lord\n");
  const std::string attack = "#name start.sh\n#!/bin/sh\n{password}\n";
  struct Case {
    const char* file;
    uid_t uid;
    mode_t mode;
  };
  for (const Case& c :
       {Case{"evil/layout.txt", 0, 0644},          // a directory of theirs
        Case{"evil/private/layout.txt", 0, 0644},  // below one of theirs
        Case{"private/theirs.txt", kAttacker, 0644}, Case{"private/group.txt", 0, 0664},
        Case{"private/others.txt", 0, 0646}, Case{"private/linked.txt", 0, 0644}}) {
    SCOPED_TRACE(c.file);
    root_file(path(c.file), c.mode, attack);
    ASSERT_EQ(::chown(path(c.file).c_str(), c.uid, 0), 0);
    ASSERT_EQ(::chmod(path(c.file).c_str(), c.mode), 0);
    if (std::string(c.file) == "private/linked.txt") {
      ASSERT_EQ(::link(path(c.file).c_str(), path("private/second").c_str()), 0);
    }
    const std::string message =
        "Layout file '" + std::string(c.file) + "' can be changed by others!\n";
    for (const char* mode : {"", "--explain"}) {
      std::vector<std::string> args = {"-Iin", "-Odoor", std::string("--layout=") + c.file};
      if (*mode != 0) args.emplace_back(mode);
      const RunResult r = convert(args);
      EXPECT_EQ(r.status, 1) << mode;
      EXPECT_EQ(r.out, "") << mode;
      EXPECT_EQ(r.err, message) << mode;
    }
    EXPECT_EQ(read_file(path("door/start.sh")), "#!/bin/sh\nexec ./lord\n");
    EXPECT_EQ(testing_support::names_in(path("door")), std::vector<std::string>{"start.sh"});
  }
  // An access list that lets the attacker write root's 0644 file.
  root_file(path("private/listed.txt"), 0644, attack);
  if (std::system(("setfacl -m u:4242:rw " + path("private/listed.txt").string() + " 2>/dev/null")
                      .c_str()) == 0) {
    const RunResult r = convert({"-Iin", "-Odoor", "--layout=private/listed.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Layout file 'private/listed.txt' can be changed by others!\n");
  }
  // Another user's link is not followed; a missing file is missing.
  attacker_runs("/bin/ln", {"-s", path("private/layout.txt").string(), "evil/link.txt"});
  EXPECT_EQ(convert({"-Iin", "-Odoor", "--layout=evil/link.txt"}).err,
            "Layout file 'evil/link.txt' can be changed by others!\n");
  EXPECT_EQ(convert({"-Iin", "-Odoor", "--layout=private/none.txt"}).err,
            "Can't Open 'private/none.txt'!\n");
  EXPECT_EQ(read_file(path("door/start.sh")), "#!/bin/sh\nexec ./lord\n");
  // Root's own file of one link, and root's own link, in a private directory are read.
  root_file(path("private/layout.txt"), 0644, "#name door.txt\n{password}\n");
  ASSERT_EQ(::symlink("layout.txt", path("private/link.txt").c_str()), 0);
  for (const char* file : {"private/layout.txt", "private/link.txt"}) {
    const RunResult r = convert({"-Iin", "-Oout", std::string("--layout=") + file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(path("out/door.txt")), "KTRVMQZBLHWN\r\n");
  }
}

// A private directory reached through the attacker's directory is shared: its link is not
// followed, and root's private file there is not read for the attacker.
TEST_F(Trust, EveryDirectoryAboveCounts) {
  directory("nodes", kAttacker, kAttackerGroup, 0755);
  directory("nodes/node2", 0, 0, 0700);
  root_file(path("nodes/node2/chain.txt"), 0600);
  expect_refused("nodes/node2");
  // Nor from inside it, where only the current directory's own parents show the attacker.
  RunResult r = convert_from(path("nodes/node2"), {"/W", "/X", "/I.", "-O../../out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open './chain.txt'!\n");
  r = convert_from(path("nodes/node2"), {"--json"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Can't Open 'chain.txt'!\n");
  EXPECT_TRUE(fs::is_empty(path("out")));
  // A link of root's there is not followed either.
  fs::remove(path("nodes/node2/chain.txt"));
  ASSERT_EQ(::symlink(path("in/chain.txt").c_str(), path("nodes/node2/chain.txt").c_str()), 0);
  expect_refused("nodes/node2");
  // A sticky directory keeps a child of root's private, and not one of another user's.
  directory("sticky", 0, 0, 01777);
  directory("sticky/mine", 0, 0, 0700);
  root_file(path("sticky/mine/chain.txt"), 0600);
  expect_read("sticky/mine");
  directory("sticky/theirs", kAttacker, kAttackerGroup, 0700);
  root_file(path("sticky/theirs/chain.txt"), 0600);
  ASSERT_EQ(::chown(path("sticky/theirs/chain.txt").c_str(), kAttacker, kAttackerGroup), 0);
  expect_refused("sticky/theirs");
  // Below the root's own directory nothing changes.
  directory("private", 0, 0, 0700);
  root_file(path("private/chain.txt"), 0600);
  expect_read("private");
}

// The attacker owns nodes/ and sets its sticky bit: its own sticky directory is shared like any
// other of its directories, for root's node directories in it too. Three renames put node 2's
// 0600 DOOR.SYS where root's run for node 1 looks.
TEST_F(Trust, AnAttackersStickyDirectoryIsShared) {
  nodes(0755, 0600, false);
  attacker_runs("/bin/chmod", {"1755", "nodes"});
  attacker_runs("/bin/sh", {"-c", "cd nodes && mv node1 t && mv node2 node1 && mv t node2"});
  expect_refused("nodes/node1");
  const RunResult r = convert_from(path("nodes/node1"), {"--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Can't Open 'chain.txt'!\n");
}

// The read rule follows the path: every directory from the first one the attacker can change
// down to the file must let the attacker search it. Root's 0700 node directory of 0644 files,
// swapped in under the attacker's nodes/, is as unreadable to the attacker as a 0600 file.
// The attacker's group (not its uid's number) decides a directory of that group.
TEST_F(Trust, APrivateDirectorySwappedInIsRefused) {
  struct Case {
    const char* top;  // the attacker's way in
    uid_t top_uid;
    gid_t top_gid;
    mode_t top_mode;
    gid_t node_gid;
    mode_t node_mode;
    bool read;
  };
  for (const Case& c : {Case{"nodes", kAttacker, kAttackerGroup, 0755, 0, 0700, false},
                        Case{"nodes", kAttacker, kAttackerGroup, 0755, 0, 0711, true},
                        Case{"shared", 0, kAttackerGroup, 0770, kAttackerGroup, 0750, true},
                        Case{"shared", 0, kAttackerGroup, 0770, 0, 0750, false},
                        Case{"shared", 0, kAttackerGroup, 0770, kAttackerGroup, 0705, false}}) {
    SCOPED_TRACE(std::string(c.top) + " node mode " + std::to_string(c.node_mode));
    directory(c.top, c.top_uid, c.top_gid, c.top_mode);
    const std::string node = std::string(c.top) + "/node2";
    directory(node, 0, c.node_gid, c.node_mode);
    root_file(path(node) / "chain.txt", 0644);
    // From inside the node too, where only the current directory's parents show the way in.
    const RunResult inside = convert_from(path(node), {"--json"});
    if (c.read) {
      expect_read(node);
      EXPECT_EQ(inside.status, 0) << inside.err;
    } else {
      expect_refused(node);
      EXPECT_EQ(inside.status, 1);
      EXPECT_EQ(inside.out, "");
    }
    fs::remove_all(path(c.top));
  }
  // The attacker gets "Permission denied" there itself, and swaps the node in under its name.
  nodes(0700, 0644, false);
  Exchanger exchange(path("nodes/node1"), path("nodes/node2"));
  testing_support::SwapRuns runs = testing_support::runs_during(
      exchange, [&](std::vector<std::string> args) { return convert(std::move(args)); },
      "nodes/node1", path("out/chain.txt"));
  EXPECT_EQ(runs.secrets, 0);
  EXPECT_GT(runs.outcomes["1 Can't Open 'nodes/node1/chain.txt'!\n"], 0);
  for (const auto& [outcome, count] : runs.outcomes) {
    EXPECT_TRUE(outcome == "0 " || outcome == "1 Can't Open 'nodes/node1/chain.txt'!\n") << outcome;
  }
}

// A named writer of an access list is "others": root's 0640 file of group root, in a root:root
// 0755 directory the attacker may write through the list, is not read. A list that only lets the
// attacker read keeps a directory private.
TEST_F(Trust, AnAccessListWriterIsOthers) {
  directory("nodes", 0, 0, 0755);
  directory("nodes/node1", 0, 0, 0755);
  root_file(path("nodes/node1/chain.txt"), 0640);
  if (std::system(("setfacl -m u:4242:rwx " + path("nodes").string() + " 2>/dev/null").c_str()) !=
      0) {
    GTEST_SKIP() << "setfacl failed: no access lists on this file system, or no setfacl";
  }
  expect_refused("nodes/node1");
  // Through the list the attacker can also make a name of its own there.
  attacker_runs("/bin/mkdir", {"nodes/mine"});
  ASSERT_EQ(std::system(("setfacl -m u:4242:rx " + path("nodes").string()).c_str()), 0);
  expect_read("nodes/node1");
  // A group named in the list counts as a user does, and a mask without write takes it back.
  ASSERT_EQ(std::system(("setfacl -b -m g:4343:rwx " + path("nodes").string()).c_str()), 0);
  expect_refused("nodes/node1");
  ASSERT_EQ(std::system(("setfacl -m m::rx " + path("nodes").string()).c_str()), 0);
  expect_read("nodes/node1");
  // A file of an access list that names the attacker without read is not others' to read.
  ASSERT_EQ(std::system(("setfacl -b -m u:4242:rwx " + path("nodes").string()).c_str()), 0);
  ASSERT_EQ(::chmod(path("nodes/node1/chain.txt").c_str(), 0644), 0);
  expect_read("nodes/node1");
  ASSERT_EQ(std::system(("setfacl -m u:4242:- " + path("nodes/node1/chain.txt").string()).c_str()),
            0);
  expect_refused("nodes/node1");
}

// BBSDEV_DRP names only a BBSDEV.DRP, in any case, and that file is read by the rules of /I: a
// stand-in for /etc/shadow is neither explained nor copied, and root's 0600 BBSDEV.DRP in the
// attacker's directory is not read for the attacker.
TEST_F(Trust, BbsdevDrpNamesOnlyABbsdevDrp) {
  root_file(path("private/shadow"), 0600, "root:$6$secret:19000:0:99999:7:::\n");
  for (const char* mode : {"--explain", "--json", "/D"}) {
    const RunResult r =
        run({"/FB", mode, "-Oout"}, {"BBSDEV_DRP=" + path("private/shadow").string()});
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_EQ(r.out, "") << mode;
    EXPECT_EQ(r.err, "BBSDEV_DRP must name a BBSDEV.DRP!\n") << mode;
  }
  EXPECT_TRUE(fs::is_empty(path("out")));
  const std::string good = read_file(testing_support::kFixtures / "bbsdev_socket/BBSDEV.DRP");
  root_file(path("private/Bbsdev.Drp"), 0600, good);
  EXPECT_EQ(run({"/FB", "/W", "-Oout"}, {"BBSDEV_DRP=private/Bbsdev.Drp"}).status, 0);
  directory("evil", kAttacker, kAttackerGroup, 0755);
  root_file(path("evil/BBSDEV.DRP"), 0600, good);
  const RunResult r = run({"/FB", "--json"}, {"BBSDEV_DRP=evil/BBSDEV.DRP"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Can't Open 'evil/BBSDEV.DRP'!\n");
}

// Trust is inherited down every /I and /O walk, from grandparents too: under a directory others
// may write (0777, not sticky), root's 0600 file two directories down is not read, nor is its
// old output's owner lent.
TEST_F(Trust, TrustIsInheritedDownTheWalk) {
  directory("a", 0, 0, 0777);
  directory("a/b", 0, 0, 0755);
  directory("a/b/c", 0, 0, 0755);
  root_file(path("a/b/c/chain.txt"), 0600);
  expect_refused("a/b/c");
  // From the root down, as an absolute path.
  const RunResult r = convert({"/W", "/X", "-I" + path("a/b/c").string(), "/Oout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::is_empty(path("out")));
}

// A parent the running user cannot open counts as writable by others: the attacker's own 0600
// file, in its directory under root's 0700 one, is not read for it, as anyone may have put it
// there for all the attacker can tell.
TEST_F(Trust, AParentThatCannotBeOpenedIsShared) {
  directory("locked", 0, 0, 0711);
  directory("locked/inner", 0, 0, 0700);
  directory("locked/inner/mine", kAttacker, kAttackerGroup, 0755);
  ASSERT_EQ(::chmod(path("locked/inner").c_str(), 0711), 0);  // searchable, not listable
  ASSERT_EQ(::chmod(path("locked").c_str(), 0700), 0);        // not even searchable
  root_file(path("locked/inner/mine/chain.txt"), 0600, join_lines(chain_lines(), "\r\n"));
  ASSERT_EQ(::chown(path("locked/inner/mine/chain.txt").c_str(), kAttacker, kAttackerGroup), 0);
  // The attacker's run from inside, where root's process put it.
  testing_support::RunOptions options;
  options.cwd = path("locked/inner/mine");
  options.args = {"--json"};
  options.wrapper = attacker();
  const RunResult r = testing_support::run_program(path("bin/chainconv").string(), options);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Can't Open 'chain.txt'!\n");
}

// The attacker swaps root's node directories with renames inside its own directory, before the
// run and during runs: root reads caller A's public file or nothing, never caller B's.
TEST_P(RacedTrust, SwappedNodeDirectoriesLendNoSecret) {
  nodes(0700, 0600, true);
  expect_refused("nodes/node1");
  Exchanger exchange(path("nodes/node1"), path("nodes/node2"));
  testing_support::SwapRuns runs = testing_support::runs_during(
      exchange, [&](std::vector<std::string> args) { return convert(std::move(args)); },
      "nodes/node1", path("out/chain.txt"));
  EXPECT_EQ(runs.secrets, 0);
  for (const auto& [outcome, count] : runs.outcomes) {
    EXPECT_TRUE(outcome == "0 " || outcome == "1 Can't Open 'nodes/node1/chain.txt'!\n") << outcome;
  }
}

// In a sticky directory the attacker puts a hard link at the output's name to a file of root's
// that it may write: root's new file takes the mode a new file gets and root's own owner, and
// the linked file is untouched.
TEST_F(Trust, AHardLinkedOutputLendsNothing) {
  directory("sticky", 0, 0, 01777);
  root_file(path("shared.conf"), 0666, "shared\n");
  attacker_runs("/bin/ln", {"-P", "shared.conf", "sticky/dorinfo1.def"});
  const RunResult r = convert_from(dir_.path(), {"/D", "/Iin", "/Osticky"}, 077);
  EXPECT_EQ(r.status, 0) << r.err;
  const struct stat st = stat_of(path("sticky/dorinfo1.def"));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(read_file(path("shared.conf")), "shared\n");
}

// A door's own directory, written by neither group nor others, keeps the door's ownership of its
// file of one link; a second link lends nothing, nor does the same file in a group-writable
// directory.
TEST_F(Trust, OnlyADoorsOwnFileLendsItsOwner) {
  struct Case {
    const char* dir;
    mode_t dir_mode;
    bool second_link;
    bool lends;
  };
  for (const Case& c : {Case{"door", 0755, false, true}, Case{"linked", 0755, true, false},
                        Case{"grouped", 0775, false, false}, Case{"foreign", 0755, false, false}}) {
    SCOPED_TRACE(c.dir);
    directory(c.dir, kAttacker, kAttackerGroup, c.dir_mode);
    attacker_runs("/bin/sh", {"-c", std::string("umask 022; echo old >") + c.dir +
                                        "/dorinfo1.def && chmod 640 " + c.dir + "/dorinfo1.def"});
    // Another user's file in the door's directory: not the directory owner's to lend.
    if (std::string_view(c.dir) == "foreign") {
      ASSERT_EQ(::chown((path(c.dir) / "dorinfo1.def").c_str(), kAttackerGroup, kAttackerGroup), 0);
    }
    const std::string keep = std::string(c.dir) + "/keep";
    if (c.second_link) attacker_runs("/bin/ln", {"-P", std::string(c.dir) + "/dorinfo1.def", keep});
    const RunResult r = convert_from(dir_.path(), {"/D", "/Iin", std::string("-O") + c.dir}, 077);
    EXPECT_EQ(r.status, 0) << r.err;
    const struct stat st = stat_of(path(c.dir) / "dorinfo1.def");
    EXPECT_EQ(st.st_uid, c.lends ? kAttacker : 0u);
    EXPECT_EQ(st.st_gid, c.lends ? kAttackerGroup : 0u);
    EXPECT_EQ(st.st_mode & 07777, c.lends ? 0640u : 0600u);
    if (c.second_link) {
      EXPECT_EQ(read_file(path(keep)), "old\n");
    }
  }
}

// Links the attacker made where the kernel did not protect them: an orphaned hard link to root's
// 0600 file (its original replaced by rename, as password tools do) is not read for the
// attacker, and a link to root's 0644 file at the output's name, orphaned or not, lends nothing.
TEST_F(Trust, OrphanedHardLinksAreNoWayIn) {
  fs::create_directory(path("out"));
  fs::create_directory(path("etc"));
  write_file(path("etc/passwd"), kSecret);
  ::chmod(path("etc/passwd").c_str(), 0600);
  for (const char* name : {"etc/motd", "etc/issue"}) {
    write_file(path(name), "welcome\n");
    ::chmod(path(name).c_str(), 0644);
  }
  fs::create_directory(path("evil"));
  attacker_owns(path("evil"));
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  attacker_links("etc/passwd", "evil/chain.txt");
  attacker_links("etc/motd", "sticky/dorinfo1.def");
  attacker_links("etc/issue", "sticky/door.sys");
  write_file(path("etc/passwd.new"), "new\n");
  fs::rename(path("etc/passwd.new"), path("etc/passwd"));
  write_file(path("etc/issue.new"), "new\n");
  fs::rename(path("etc/issue.new"), path("etc/issue"));
  ASSERT_EQ(stat_of(path("evil/chain.txt")).st_nlink, 1u);
  ASSERT_EQ(stat_of(path("sticky/door.sys")).st_nlink, 1u);
  RunResult r = convert({"/W", "/X", "/Ievil", "/Oout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'evil/chain.txt'!\n");
  r = convert({"/Ievil", "--json"});
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::is_empty(path("out")));
  // A link to root's 0644 file at the output's name, and an orphaned one.
  for (const char* kind : {"/D", "/S"}) {
    r = convert_from(dir_.path(), {kind, "/Iin", "/Osticky"}, 077);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  for (const char* name : {"sticky/dorinfo1.def", "sticky/door.sys"}) {
    const struct stat st = stat_of(path(name));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    EXPECT_EQ(st.st_uid, 0u) << name;
  }
  EXPECT_EQ(read_file(path("etc/motd")), "welcome\n");
  EXPECT_EQ(stat_of(path("etc/motd")).st_mode & 07777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(Races, RacedTrust,
                         ::testing::Values(testing_support::Race::kFree,
                                           testing_support::Race::kHeldOpen),
                         testing_support::race_name);

}  // namespace
