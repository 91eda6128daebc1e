// End-to-end as an attacker would try it: an unprivileged user who can write a node directory,
// against runs as root. Links and hard links at the input and output names, names swapped in a
// loop during runs, spellings added to sticky directories, read-only and set-id files, failing
// directory listings, and signals between writing a temporary file and putting it in place.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "attacker.h"
#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::kFixtures;
using testing_support::names_in;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::write_file;
using Names = std::vector<std::string>;
using testing_support::Attacker;
using testing_support::Exchanger;
using testing_support::for_three_seconds;
using testing_support::kAttacker;
using testing_support::kAttackerGroup;
using RacedAttacker = testing_support::Raced<Attacker>;

TEST_F(Attacker, AnotherUsersLinkIsNotFollowedByRoot) {
  write_file(path("victim.conf"), "precious\n");
  write_file(path("secret/chain.txt"), join_lines(chain_lines({{3, "Secret Name"}}), "\r\n"));
  // A sticky world-writable directory, as /tmp is, and a node directory the attacker owns: in
  // the second the kernel's protection for sticky directories would trust the attacker.
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  fs::create_directory(path("evil"));
  attacker_owns(path("evil"));
  for (const char* node : {"sticky", "evil"}) {
    SCOPED_TRACE(node);
    const std::string dir(node);
    for (const char* name : {"dorinfo1.def", "callinfo.bbs", "chain.txt", "door.sys"}) {
      attacker_runs("/bin/ln", {"-s", path("victim.conf").string(), dir + "/" + name});
    }
    for (auto [kind, name] : {std::pair{"/D", "dorinfo1.def"}, {"/C", "callinfo.bbs"}}) {
      const RunResult r = convert({kind, "/Iin", "/O" + dir});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Could not open '" + dir + "/" + name + "'!\n");
    }
    // Root's own link is not followed there either; every spelling is checked before any is
    // replaced, so nothing was created.
    fs::remove(path(dir) / "dorinfo1.def");
    ASSERT_EQ(::symlink("door.sys", (path(dir) / "DORINFO1.DEF").c_str()), 0);
    EXPECT_EQ(convert({"/D", "/Iin", "/O" + dir}).err,
              "Could not open '" + dir + "/DORINFO1.DEF'!\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(path(dir) / "dorinfo1.def")));
    fs::remove(path(dir) / "DORINFO1.DEF");
    attacker_runs("/bin/ln", {"-s", path("victim.conf").string(), dir + "/dorinfo1.def"});
    // The input name.
    fs::remove(path(dir) / "chain.txt");
    attacker_runs("/bin/ln", {"-s", path("secret/chain.txt").string(), dir + "/chain.txt"});
    const RunResult r = convert({"/W", "/I" + dir, "/Oin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't Open '" + dir + "/chain.txt'!\n");
    EXPECT_EQ(read_file(path("in/chain.txt")), join_lines(chain_lines(), "\r\n"));
    EXPECT_EQ(names_in(path(dir)),
              (Names{"callinfo.bbs", "chain.txt", "door.sys", "dorinfo1.def"}));
  }
  EXPECT_EQ(read_file(path("victim.conf")), "precious\n");
}

// The input of every kind: another user's link to a root secret is not read.
TEST_F(Attacker, AnotherUsersLinkIsNotReadAsAnyKind) {
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  fs::create_directory(path("evil"));
  attacker_owns(path("evil"));
  fs::create_directory(path("out"));
  for (auto [kind, name, fixture] : {std::tuple{"/FS", "door.sys", "synchronet_remote"},
                                     {"/F3", "door32.sys", "synchronet_remote"},
                                     {"/FC", "callinfo.bbs", "synchronet_remote"},
                                     {"/FD", "dorinfo1.def", "mystic_remote"}}) {
    const fs::path secret = path("secret") / name;
    fs::create_directories(secret.parent_path());
    fs::copy_file(kFixtures / fixture / name, secret, fs::copy_options::overwrite_existing);
    ::chmod(secret.c_str(), 0600);
    for (const char* node : {"sticky", "evil"}) {
      SCOPED_TRACE(std::string(node) + "/" + name);
      attacker_runs("/bin/ln", {"-sf", secret.string(), std::string(node) + "/" + name});
      const RunResult r = convert({kind, "/W", "/X", std::string("/I") + node, "/Oout"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Can't Open '" + std::string(node) + "/" + name + "'!\n");
      EXPECT_TRUE(fs::is_empty(path("out")));
    }
  }
}

TEST_F(Attacker, TheLinksOwnerRunningTheProgramFollowsIt) {
  fs::create_directory(path("mine"));
  attacker_owns(path("mine"));
  attacker_runs("/bin/sh", {"-c", "echo old >mine/real.def && ln -s real.def mine/dorinfo1.def"});
  const RunResult r = convert({"/D", "/X", "/Iin", "/Omine"}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(path("mine/dorinfo1.def")));
  EXPECT_EQ(read_file(path("mine/real.def")).substr(0, 11), "Tower BBS\r\n");
  EXPECT_EQ(stat_of(path("mine/real.def")).st_uid, kAttacker);
}

// A sysop's own link in a node directory the attacker can write is swapped for the attacker's
// link between any two steps of the run: a link there is never followed, whoever owns it.
TEST_P(RacedAttacker, AnExchangedOutputLinkChangesNoFile) {
  write_file(path("victim.sh"), "#!/bin/sh\necho fine\n");
  ::chmod(path("victim.sh").c_str(), 0755);
  write_file(path("door/dorinfo1.def"), "old");
  fs::create_directory(path("node"));
  attacker_owns(path("node"));
  ASSERT_EQ(::symlink("../door/dorinfo1.def", path("node/dorinfo1.def").c_str()), 0);
  attacker_runs("/bin/ln", {"-s", "../victim.sh", "node/swap"});
  Exchanger exchange(path("node/dorinfo1.def"), path("node/swap"));
  const auto outcomes = for_three_seconds([&] { return convert({"/D", "/Iin", "/Onode"}); });
  EXPECT_TRUE(exchange.stop());
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.begin()->first, "1 Could not open 'node/dorinfo1.def'!\n");
  EXPECT_EQ(read_file(path("victim.sh")), "#!/bin/sh\necho fine\n");
  EXPECT_EQ(stat_of(path("victim.sh")).st_mode & 07777, 0755u);
  EXPECT_EQ(read_file(path("door/dorinfo1.def")), "old");
  EXPECT_EQ(names_in(path("node")), (Names{"dorinfo1.def", "swap"}));
}

TEST_P(RacedAttacker, AnExchangedInputLinkCopiesNoSecret) {
  write_file(path("secret"), join_lines(chain_lines({{3, "Secret Name"}}), "\r\n"));
  ::chmod(path("secret").c_str(), 0600);
  fs::create_directory(path("node"));
  attacker_owns(path("node"));
  ASSERT_EQ(::symlink("../in/chain.txt", path("node/chain.txt").c_str()), 0);
  attacker_runs("/bin/ln", {"-s", "../secret", "node/swap"});
  fs::create_directory(path("out"));
  Exchanger exchange(path("node/chain.txt"), path("node/swap"));
  const auto outcomes = for_three_seconds([&] { return convert({"/W", "/X", "/Inode", "/Oout"}); });
  EXPECT_TRUE(exchange.stop());
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.begin()->first, "1 Can't Open 'node/chain.txt'!\n");
  EXPECT_TRUE(fs::is_empty(path("out")));
}

// The attacker swaps a regular file of its own with a link to another file of root's, between
// root's look at the name and its open: what is opened is never a link, so the secret reaches no
// output.
TEST_P(RacedAttacker, ARegularFileSwappedForALinkCopiesNoSecret) {
  // Readable by everyone, so only the open that follows no link keeps it out: a 0600 file would
  // be refused anyway, as its writers could not read it.
  write_file(path("secret"), join_lines(chain_lines({{3, "Secret Name"}}), "\r\n"));
  ::chmod(path("secret").c_str(), 0644);
  fs::create_directory(path("node"));
  attacker_owns(path("node"));
  attacker_runs("/bin/cp", {"in/chain.txt", "node/chain.txt"});
  attacker_runs("/bin/ln", {"-s", "../secret", "node/swap"});
  fs::create_directory(path("out"));
  Exchanger exchange(path("node/chain.txt"), path("node/swap"));
  testing_support::SwapRuns runs = testing_support::runs_during(
      exchange, [&](std::vector<std::string> args) { return convert(std::move(args)); }, "node",
      path("out/chain.txt"));
  EXPECT_EQ(runs.secrets, 0);
  for (const auto& [outcome, count] : runs.outcomes) {
    // A link swapped in between the look and the open is refused with the system's reason.
    EXPECT_TRUE(outcome == "0 " || outcome == "1 Can't Open 'node/chain.txt'!\n" ||
                outcome == "1 Can't Open 'node/chain.txt'!\nToo many levels of symbolic links\n")
        << outcome;
  }
  EXPECT_GT(runs.outcomes["0 "], 0);  // the attacker's own file is read between swaps
}

// The attacker renames root's input link to the name of the output file and puts a file of its
// own where the input was: the link must not carry the output out of the node directory.
TEST_F(Attacker, ARenamedTrustedLinkIsNoWayOut) {
  write_file(path("bbs/chain.txt"), join_lines(chain_lines(), "\r\n"));
  fs::create_directory(path("node"));
  attacker_owns(path("node"));
  ASSERT_EQ(::symlink(path("bbs/chain.txt").c_str(), path("node/chain.txt").c_str()), 0);
  // Root's link there is not followed even before the attacker acts.
  RunResult r = convert({"/D", "/Inode", "/Onode"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'node/chain.txt'!\n");
  attacker_runs("/bin/sh", {"-c", "cd node && mv chain.txt DORINFO1.DEF && cp ../in/chain.txt ."});
  r = convert({"/D", "/Inode", "/Onode"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'node/DORINFO1.DEF'!\n");
  EXPECT_EQ(read_file(path("bbs/chain.txt")), join_lines(chain_lines(), "\r\n"));
  EXPECT_EQ(names_in(path("node")), (Names{"DORINFO1.DEF", "chain.txt"}));
}

// In a sticky directory the attacker cannot touch root's files, but may add names of its own:
// a newer spelling of the input, or the output file before root's first run.
TEST_F(Attacker, ASpellingAddedToAStickyDirectoryIsNotUsed) {
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  write_file(path("sticky/chain.txt"), join_lines(chain_lines(), "\r\n"));
  attacker_runs("/bin/sh",
                {"-c", "printf '" + join_lines(chain_lines({{11, "255"}}), "\\r\\n") +
                           "' >sticky/Chain.Txt && touch -d 2099-01-01 sticky/Chain.Txt"});
  fs::create_directory(path("alone"));
  ASSERT_EQ(convert({"/C", "/Iin", "/Oalone"}).status, 0);
  RunResult r = convert({"/C", "/Isticky", "/Oout"});
  ASSERT_EQ(r.status, 1);  // no out directory yet: nothing was written anywhere
  fs::create_directory(path("out"));
  r = convert({"/C", "/Isticky", "/Oout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(path("out/callinfo.bbs")), read_file(path("alone/callinfo.bbs")));
  // The attacker's file stays the attacker's: root does not replace it, in any spelling.
  for (const char* name : {"dorinfo1.def", "DORINFO1.DEF"}) {
    SCOPED_TRACE(name);
    attacker_runs("/bin/sh", {"-c", std::string("echo mine >sticky/") + name});
    r = convert({"/D", "/Iin", "/Osticky"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Could not open 'sticky/") + name + "'!\n");
    EXPECT_EQ(read_file(path("sticky") / name), "mine\n");
    EXPECT_EQ(stat_of(path("sticky") / name).st_uid, kAttacker);
    Names expected{"Chain.Txt", name, "chain.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(path("sticky")), expected);
    fs::remove(path("sticky") / name);
  }
  // Root's own files there are read and replaced.
  write_file(path("sticky/dorinfo1.def"), "root's");
  EXPECT_EQ(convert({"/D", "/Iin", "/Osticky"}).status, 0);
  EXPECT_NE(read_file(path("sticky/dorinfo1.def")), "root's");
}

// The attacker owns the parent of the node directory and swaps the directory for a link to
// another directory, once and then in a loop: root writes into the real directory or nowhere.
TEST_P(RacedAttacker, ADirectorySwappedForALinkRedirectsNothing) {
  fs::create_directory(path("target"));
  fs::create_directories(path("evil/node"));
  attacker_owns(path("evil"));
  attacker_owns(path("evil/node"));
  attacker_runs("/bin/sh", {"-c", "mv evil/node evil/real && ln -s ../target evil/node"});
  RunResult r = convert({"/D", "/Iin", "/O./evil/node"});
  EXPECT_EQ(r.status, 1);
  // The link is not entered: the system's word for it is that it is no directory.
  EXPECT_EQ(r.err, "Could not open './evil/node/dorinfo1.def'!\nNot a directory\n");
  r = convert({"/D", "/I./evil/node", "/Oin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open './evil/node/chain.txt'!\nNot a directory\n");
  EXPECT_TRUE(fs::is_empty(path("target")));

  Exchanger exchange(path("evil/node"), path("evil/real"));
  const auto outcomes = for_three_seconds([&] { return convert({"/D", "/Iin", "/O./evil/node"}); });
  EXPECT_TRUE(exchange.stop());
  for (const auto& [outcome, count] : outcomes) {
    EXPECT_TRUE(outcome == "0 " ||
                outcome == "1 Could not open './evil/node/dorinfo1.def'!\nNot a directory\n")
        << outcome << " (" << count << " times)";
  }
  EXPECT_TRUE(fs::is_empty(path("target")));
  const fs::path real = fs::is_symlink(path("evil/node")) ? path("evil/real") : path("evil/node");
  for (const std::string& name : names_in(real)) EXPECT_EQ(name, "dorinfo1.def");
}

// Where only root and the sysop can change names, the sysop's links work, whoever owns them.
TEST_F(Attacker, APrivateDirectoryFollowsItsLinks) {
  write_file(path("bbs/chain.txt"), join_lines(chain_lines(), "\r\n"));
  write_file(path("door/DORINFO1.DEF"), "old");
  fs::create_directory(path("node"));
  fs::permissions(path("node"), fs::perms(0755));
  ASSERT_EQ(::symlink("../bbs/chain.txt", path("node/chain.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../door/DORINFO1.DEF", path("node/dorinfo1.def").c_str()), 0);
  ASSERT_EQ(::lchown(path("node/chain.txt").c_str(), kAttacker, 0), 0);
  const RunResult r = convert({"/D", "/Inode", "/Onode"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(path("door/DORINFO1.DEF")).substr(0, 11), "Tower BBS\r\n");
  EXPECT_TRUE(fs::is_symlink(path("node/dorinfo1.def")));
}

// A listing of a directory that fails, at its first call or at the one that would end it, is
// never taken for its end: a spelling may be missing from it.
TEST_F(Program, AFailedDirectoryListingIsReported) {
  if (!testing_support::strace_works()) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  write_file(path("in/chain.txt"), join_lines(chain_lines(), "\r\n"));
  write_file(path("out/CHAIN.TXT"), "old");
  struct Case {
    int call;  // of getdents64: 1 and 2 list the input directory, 3 and 4 the output one
    int status;
    std::string err;
  };
  for (const Case& c :
       {Case{1, 1, "Can't Open 'in/chain.txt'!\n"}, Case{2, 1, "Can't Open 'in/chain.txt'!\n"},
        Case{3, 255, "Could not write 'out/chain.txt'!\n"},
        Case{4, 255, "Could not write 'out/chain.txt'!\n"}}) {
    SCOPED_TRACE(c.call);
    RunOptions options;
    options.args = {"/W", "/Iin", "/Oout"};
    options.env = {"ASAN_OPTIONS=detect_leaks=0"};
    options.wrapper = {"strace", "-f",
                       "-o",     "/dev/null",
                       "-e",     "inject=getdents64:error=EIO:when=" + std::to_string(c.call)};
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(names_in(path("out")), Names{"CHAIN.TXT"});
    EXPECT_EQ(read_file(path("out/CHAIN.TXT")), "old");
  }
  // Without a fault both spellings are written.
  EXPECT_EQ(run({"/W", "/Iin", "/Oout"}).status, 0);
  EXPECT_EQ(names_in(path("out")), (Names{"CHAIN.TXT", "chain.txt"}));
}

// Hard links the attacker makes where the kernel does not restrict them: a second link to a root
// secret as the input, or to root's symbolic link as the output.
TEST_F(Attacker, ASecondLinkIsNeitherReadNorFollowed) {
  write_file(path("secret"), join_lines(chain_lines({{3, "Secret Name"}}), "\r\n"));
  ::chmod(path("secret").c_str(), 0600);
  write_file(path("victim.conf"), "precious\n");
  ASSERT_EQ(::symlink(path("victim.conf").c_str(), path("rootlink").c_str()), 0);
  fs::create_directories(path("node"));
  attacker_owns(path("node"));
  attacker_links("secret", "node/chain.txt");
  attacker_links("rootlink", "node/dorinfo1.def");
  fs::create_directory(path("out"));
  RunResult r = convert({"/W", "/X", "/Inode", "/Oout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'node/chain.txt'!\n");
  EXPECT_TRUE(fs::is_empty(path("out")));
  r = convert({"/D", "/Iin", "/Onode"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'node/dorinfo1.def'!\n");
  EXPECT_EQ(read_file(path("victim.conf")), "precious\n");
  // Every other input kind likewise.
  for (auto [kind, name, fixture] : {std::tuple{"/FS", "door.sys", "synchronet_remote"},
                                     {"/F3", "door32.sys", "synchronet_remote"},
                                     {"/FC", "callinfo.bbs", "synchronet_remote"},
                                     {"/FD", "dorinfo1.def", "mystic_remote"}}) {
    const std::string secret = std::string("secret.") + name;
    fs::copy_file(kFixtures / fixture / name, path(secret));
    ::chmod(path(secret).c_str(), 0600);
    fs::remove(path("node") / name);
    attacker_links(secret, std::string("node/") + name);
    r = convert({kind, "/W", "/X", "/Inode", "/Oout"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, "Can't Open 'node/" + std::string(name) + "'!\n");
    EXPECT_TRUE(fs::is_empty(path("out")));
  }
}

TEST_F(Attacker, AReadOnlyFileIsNotReplacedByItsOwnerButByRoot) {
  fs::create_directory(path("door"));
  attacker_owns(path("door"));
  attacker_runs("/bin/sh", {"-c", "echo old >door/callinfo.bbs && chmod 0444 door/callinfo.bbs"});
  RunResult r = convert({"/C", "/Iin", "/Odoor"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open 'door/callinfo.bbs'!\nPermission denied\n");
  EXPECT_EQ(read_file(path("door/callinfo.bbs")), "old\n");
  EXPECT_EQ(names_in(path("door")), Names{"callinfo.bbs"});
  // Root replaces it, as cp would, and the door's user still owns it.
  r = convert({"/C", "/Iin", "/Odoor"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(path("door/callinfo.bbs")), "old\n");
  const struct stat st = stat_of(path("door/callinfo.bbs"));
  EXPECT_EQ(st.st_uid, kAttacker);
  EXPECT_EQ(st.st_gid, kAttackerGroup);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(Attacker, RootKeepsTheOwnerAndOnlyThePermissionBits) {
  fs::create_directory(path("out"));
  write_file(path("out/dorinfo1.def"), "old");
  ::chmod(path("out/dorinfo1.def").c_str(), 06755);
  write_file(path("out/callinfo.bbs"), "old");
  ::chmod(path("out/callinfo.bbs").c_str(), 0600);
  attacker_owns(path("out/callinfo.bbs"));
  EXPECT_EQ(convert({"/D", "/Iin", "/Oout"}).status, 0);
  EXPECT_EQ(convert({"/C", "/Iin", "/Oout"}).status, 0);
  const struct stat dorinfo = stat_of(path("out/dorinfo1.def"));
  EXPECT_EQ(dorinfo.st_mode & 07777, 0755u);  // never set-user-ID, set-group-ID or sticky
  EXPECT_EQ(dorinfo.st_uid, 0u);
  const struct stat callinfo = stat_of(path("out/callinfo.bbs"));
  EXPECT_EQ(callinfo.st_mode & 07777, 0600u);
  EXPECT_EQ(callinfo.st_uid, kAttacker);
  EXPECT_EQ(callinfo.st_gid, kAttackerGroup);
  // The attacker's door can still read its file.
  attacker_runs("/bin/cat", {"out/callinfo.bbs"});
}

// "out" is switched between two directories as fast as it can be while conversions run: each
// run must finish in the directory it opened, leaving no temporary file anywhere.
TEST_F(Program, ADirectorySwappedDuringTheRunRedirectsNothing) {
  copy_chain("dos_board", "in");
  fs::create_directory(path("a"));
  fs::create_directory(path("b"));
  fs::create_directory_symlink("a", path("out"));
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string out = path("out").string();
    const std::string next = path("out.next").string();
    for (unsigned i = 0; !stop; ++i) {
      ::unlink(next.c_str());
      if (::symlink(i % 2 ? "a" : "b", next.c_str()) == 0) ::rename(next.c_str(), out.c_str());
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  int failures = 0;
  while (std::chrono::steady_clock::now() < end) {
    const RunResult r = run({"/D", "/X", "/Iin", "/Oout"});
    ++runs;
    if (r.status != 0) ++failures;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(failures, 0) << "of " << runs << " runs";
  const std::string expected = read_file(kFixtures / "dos_board/expected/dorinfo1.def-alias");
  for (const char* dir : {"a", "b"}) {
    for (const std::string& name : names_in(path(dir))) {
      EXPECT_EQ(name, "dorinfo1.def") << dir;
      EXPECT_EQ(read_file(path(dir) / name), expected) << dir << "/" << name;
    }
  }
  Names top = names_in(dir_.path());
  std::erase(top, "out.next");
  EXPECT_EQ(top, (Names{"a", "b", "in", "out"}));
  EXPECT_EQ(names_in(path("in")), Names{"CHAIN.TXT"});
}

// A signal between creating the temporary file and the last rename is held until every file is
// in place; then it ends the process as it would have.
class Interrupted : public Program, public ::testing::WithParamInterface<int> {};

TEST_P(Interrupted, NoTemporaryFileIsLeftAndEveryFileIsWhole) {
  if (!testing_support::strace_works()) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  const int sig = GetParam();
  copy_chain("dos_board", ".");  // CHAIN.TXT: /W writes chain.txt, then CHAIN.TXT
  RunOptions options;
  options.cwd = dir_.path();
  options.args = {"/W"};
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  options.wrapper = {"strace",    "-f", "-o",
                     "/dev/null", "-e", "inject=fchmod:signal=" + std::to_string(sig) + ":when=1"};
  const RunResult r = testing_support::run_program(CHAINCONV_BINARY, options);
  ASSERT_EQ(r.signal, sig) << "status " << r.status << ": " << r.err << r.out;
  EXPECT_EQ(names_in(dir_.path()), (Names{"CHAIN.TXT", "chain.txt"}));
  for (const char* name : {"CHAIN.TXT", "chain.txt"}) {
    EXPECT_EQ(read_file(path(name)), read_file(kFixtures / "dos_board/expected/chain.txt")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                                           SIGXCPU),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

// ---------------------------------------------------------------------------------------------
// Input that is not what it claims

TEST_F(Program, TheNewestSpellingIsReadAndEverySpellingWritten) {
  // What each caller's file gives on its own.
  std::map<std::string, std::string> alone;
  for (const char* fixture : {"dos_board", "wwiv5_local"}) {
    copy_chain(fixture, fixture);
    ASSERT_EQ(run({"/W", "/X", std::string("/I") + fixture, "/Oalone"}).status, 1);
    fs::create_directory(path("alone"));
    ASSERT_EQ(run({"/W", "/X", std::string("/I") + fixture, "/Oalone"}).status, 0);
    alone[fixture] = read_file(path("alone/chain.txt"));
    fs::remove_all(path("alone"));
  }
  ASSERT_NE(alone["dos_board"], alone["wwiv5_local"]);
  fs::create_directory(path("node"));
  for (bool upper_newer : {true, false}) {
    SCOPED_TRACE(upper_newer ? "Chain.Txt newer" : "chain.txt newer");
    fs::copy_file(path("dos_board/CHAIN.TXT"), path("node/chain.txt"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(path("wwiv5_local/CHAIN.TXT"), path("node/Chain.Txt"),
                  fs::copy_options::overwrite_existing);
    const auto now = fs::last_write_time(path("node/chain.txt"));
    fs::last_write_time(path("node/Chain.Txt"),
                        now + std::chrono::nanoseconds(upper_newer ? 1 : -1));
    ASSERT_EQ(run({"/W", "/X", "/Inode", "/Onode"}).status, 0);
    const std::string& expected = alone[upper_newer ? "wwiv5_local" : "dos_board"];
    EXPECT_EQ(read_file(path("node/chain.txt")), expected);
    EXPECT_EQ(read_file(path("node/Chain.Txt")), expected);
    EXPECT_EQ(names_in(path("node")), (Names{"Chain.Txt", "chain.txt"}));
  }
}

TEST_F(Program, ByteOrderMarks) {
  const std::string text = join_lines(chain_lines(), "\r\n");
  write_file(path("plain/chain.txt"), text);
  write_file(path("bom/CHAIN.TXT"), "\xEF\xBB\xBF" + text);
  write_file(path("le/CHAIN.TXT"), "\xFF\xFE" + std::string("7\0\r\0\n\0", 6));
  write_file(path("be/chain.txt"), "\xFE\xFF" + std::string("\0"
                                                            "7\0\r\0\n",
                                                            6));
  ASSERT_EQ(run({"/D", "/Iplain", "/Oplain"}).status, 0);
  ASSERT_EQ(run({"/D", "/Ibom", "/Obom"}).status, 0);
  EXPECT_EQ(read_file(path("bom/dorinfo1.def")), read_file(path("plain/dorinfo1.def")));
  for (const char* name : {"le/CHAIN.TXT", "be/chain.txt"}) {
    const std::string dir = fs::path(name).parent_path().string();
    const RunResult r = run({"/D", "/I" + dir, "/O" + dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Not a CHAIN.TXT: '") + name + "' is UTF-16 text!\n");
    EXPECT_EQ(names_in(path(dir)).size(), 1u);
  }
}

TEST_F(Program, ARefusedFileDoesNotSwitchAnsiOn) {
  auto lines = chain_lines({{14, "1"}});
  lines.resize(29);
  write_file(path("chain.txt"), join_lines(lines, "\r\n"));
  const RunResult r = run({"/D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Not a CHAIN.TXT: 'chain.txt' has only 29 lines!\n");
}

TEST_F(Program, AnUnreadableSpellingIsNamedAndNotReplacedByAnother) {
  copy_chain("dos_board", ".", "chain.txt");
  fs::create_directory(path("CHAIN.TXT"));
  fs::last_write_time(path("CHAIN.TXT"),
                      fs::last_write_time(path("chain.txt")) + std::chrono::seconds(5));
  const RunResult r = run({"/C"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'CHAIN.TXT'!\n");
  EXPECT_EQ(names_in(dir_.path()), (Names{"CHAIN.TXT", "chain.txt"}));
}

// The input is opened without blocking, as it was looked at: while root's chain.txt and a FIFO
// swap names in a loop in root's own directory, no run waits for a writer.
TEST_P(RacedAttacker, AFifoSwappedInForTheInputNeverBlocks) {
  fs::create_directory(path("node"));
  write_file(path("node/chain.txt"), join_lines(chain_lines(), "\r\n"));
  ASSERT_EQ(::mkfifo(path("node/fifo").c_str(), 0600), 0);
  fs::create_directory(path("out"));
  testing_support::Exchanger exchange(path("node/chain.txt"), path("node/fifo"), true);
  int timed_out = 0;
  int runs = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    testing_support::RunOptions options;
    options.cwd = dir_.path();
    options.args = {"/D", "-Inode", "-Oout"};
    options.timeout_seconds = 5;
    const RunResult r = run_racing(options);
    if (r.timed_out) ++timed_out;
    ++runs;
  }
  EXPECT_TRUE(exchange.stop());
  EXPECT_EQ(timed_out, 0);
  EXPECT_GT(runs, 0);
}

// ---------------------------------------------------------------------------------------------
// Paths on the command line

TEST_F(Program, AnAbsolutePathOnItsOwnIsNotASwitch) {
  copy_chain("dos_board", "in");
  const std::string in = path("in").string();
  // After a bare /I or /O, the "-" form that takes the directory joined is named.
  for (const auto& [args, hint] :
       {std::pair{std::vector<std::string>{"/C", "/I", in}, "Did you mean -I" + in + "?\r\r\n"},
        {{"/W", "/Iin", "/O", "/"}, std::string("Did you mean -O/?\r\r\n")},
        {{"/D", "/tmp"}, std::string()}}) {
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Switch not found '" + args.back() + "'!\r\r\n" + hint);
  }
  // Given with the switch, the same directory works.
  EXPECT_EQ(run({"/C", "/I" + in, "/O./in/"}).status, 0);
  EXPECT_EQ(names_in(path("in")), (Names{"CHAIN.TXT", "callinfo.bbs"}));
  // "/I/" is the root directory, named without a doubled slash.
  const RunResult r = run({"/C", "/I/", "/Oin"});
  if (!fs::exists("/chain.txt") && !fs::exists("/CHAIN.TXT")) {
    EXPECT_EQ(r.err, "Can't Open '/chain.txt'!\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Races, RacedAttacker,
                         ::testing::Values(testing_support::Race::kFree,
                                           testing_support::Race::kHeldOpen),
                         testing_support::race_name);

}  // namespace
