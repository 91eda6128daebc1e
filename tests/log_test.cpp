// End-to-end: --log appends one line per run with its fields, never follows a link an attacker
// put at its name, and a log that cannot be written changes nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "attacker.h"
#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Attacker;
using testing_support::kAttacker;
using testing_support::kAttackerGroup;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::split_dos;
using testing_support::write_file;

std::vector<std::string> log_lines(const fs::path& log) {
  std::vector<std::string> lines;
  std::string text = read_file(log);
  for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
    lines.push_back(text.substr(0, end));
  }
  EXPECT_EQ(text, "");  // every line ends in LF
  return lines;
}

TEST_F(Program, TheLogGetsALinePerRun) {
  copy_chain("dos_board", "in");
  fs::create_directory(path("out"));
  EXPECT_EQ(run({"/D", "-Iin", "--log=run.log", "/N3"}, {"TZ=UTC"}).status, 0);
  EXPECT_EQ(run({"--explain", "-Iin", "--log=run.log", "it's\x1B"}, {"TZ=UTC"}).status, 1);
  EXPECT_EQ(run({"/S", "-Iin", "-Onowhere", "--log=run.log"}, {"TZ=UTC"}).status, 1);
  EXPECT_EQ(run({"/FS", "/W", "-Iin", "--log=run.log"}, {"TZ=UTC"}).status, 1);
  EXPECT_EQ(run({"--json", "-Iin", "--log=run.log"}, {"TZ=UTC"}).status, 0);
  const std::vector<std::string> lines = log_lines(path("run.log"));
  ASSERT_EQ(lines.size(), 5u);
  const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)";
  const std::vector<std::string> rest = {
      " node 3 '/D' '-Iin' '/N3' ok 'dorinfo3.def' 0",
      " node 1 '--explain' '-Iin' 'it'\\''s\\x1B' Switch not found 'it's\\x1B'! 1",
      " node 1 '/S' '-Iin' '-Onowhere' Could not open 'nowhere/door.sys'! (No such file or "
      "directory) 1",
      " node 1 '/FS' '/W' '-Iin' Can't Open 'in/door.sys'! (No such file or directory) 1",
      " node 1 '--json' '-Iin' explained 0",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i].substr(0, 25), std::regex(time))) << lines[i];
    EXPECT_EQ(lines[i].substr(25), rest[i]);
  }
  EXPECT_EQ(fs::status(path("run.log")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The local offset, as ISO 8601 writes it.
  run({"/D", "-Iin", "--log=tz.log"}, {"TZ=XYZ-5:30"});
  EXPECT_EQ(log_lines(path("tz.log")).at(0).substr(19, 6), "+05:30");
}

TEST_F(Program, ALogThatCannotBeWrittenChangesNothingElse) {
  copy_chain("dos_board", "in");
  fs::create_directory(path("log.d"));
  for (auto [log, reason] : {std::pair{"--log=log.d", "Is a directory"},
                             {"--log=nowhere/x.log", "No such file or directory"},
                             {"--log=", "No such file or directory"}}) {
    const std::string message =
        "Could not log to '" + std::string(log).substr(6) + "'!\n" + reason + "\n";
    const RunResult r = run({"/D", "-Iin", log});
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
    EXPECT_TRUE(fs::exists(path("dorinfo1.def")));
    fs::remove(path("dorinfo1.def"));
    const RunResult failing = run({"/D", "-Inowhere", log});
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.err, "Can't Open 'nowhere/chain.txt'!\n" + message);
  }
}

// "/Osc/c2/lord" is taken as a path on POSIX: the second line says -O takes it.
TEST_F(Program, ADirectorySwitchTakenAsAPathGetsAHint) {
  for (auto [arg, hint] : {std::pair{"/Osc/c2/lord", "Did you mean -Osc/c2/lord?\r\r\n"},
                           {"/Inode/temp", "Did you mean -Inode/temp?\r\r\n"},
                           {"/opt/doors", ""},
                           {"/oshort/x", ""}}) {
    const RunResult r = run({"/D", arg});
    EXPECT_EQ(r.status, 1) << arg;
    EXPECT_EQ(r.out, "Switch not found '" + std::string(arg) + "'!\r\r\n" + hint) << arg;
  }
  // A path that exists is a path: no hint.
  fs::create_directories(path("Osc"));
  write_file(path("x"), "");
  const std::string existing = path("x").string();
  EXPECT_EQ(run({"/D", existing}).out, "Switch not found '" + existing + "'!\r\r\n");
}

class LogAttacker : public Attacker {};
using RacedLogAttacker = testing_support::Raced<LogAttacker>;

// The log is kept only where nobody else can change a name: in a sticky directory, the
// attacker's own, or one its group may write (root:4343 2775), nothing is appended. Not through
// a link, not to the attacker's own file, and not to root's 0600 state.dat that a member of the
// group renamed to the log's name and back after the run.
TEST_F(LogAttacker, TheLogIsKeptOnlyInAPrivateDirectory) {
  write_file(path("victim.conf"), "precious\n");
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  fs::create_directory(path("evil"));
  attacker_owns(path("evil"));
  fs::create_directory(path("group"));
  ASSERT_EQ(::chown(path("group").c_str(), 0, kAttackerGroup), 0);
  ASSERT_EQ(::chmod(path("group").c_str(), 02775), 0);
  for (const char* dir : {"sticky", "evil", "group"}) {
    SCOPED_TRACE(dir);
    const std::string log = std::string(dir) + "/run.log";
    const std::string refused = "Could not log to '" + log + "'!\na directory others can write\n";
    attacker_runs("/bin/ln", {"-s", path("victim.conf").string(), log});
    RunResult r = convert({"/D", "-Iin", "-Oin", "--log=" + log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, refused);
    EXPECT_EQ(read_file(path("victim.conf")), "precious\n");
    // The attacker's own file there.
    attacker_runs("/bin/rm", {"-f", log});
    attacker_runs("/bin/sh", {"-c", "echo mine >" + log});
    r = convert({"/D", "-Iin", "-Oin", "--log=" + log});
    EXPECT_EQ(r.err, refused);
    EXPECT_EQ(read_file(path(log)), "mine\n");
    attacker_runs("/bin/rm", {"-f", log});
    // Nothing there: no log is made either.
    r = convert({"/D", "-Iin", "-Oin", "--log=" + log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, refused);
    EXPECT_FALSE(fs::exists(path(log)));
  }
  // Root's own file, renamed to the log's name by a member of the group and back.
  write_file(path("group/state.dat"), "state\n");
  ASSERT_EQ(::chmod(path("group/state.dat").c_str(), 0600), 0);
  attacker_runs("/bin/mv", {"group/state.dat", "group/run.log"});
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=group/run.log"}).err,
            "Could not log to 'group/run.log'!\na directory others can write\n");
  attacker_runs("/bin/mv", {"group/run.log", "group/state.dat"});
  EXPECT_EQ(read_file(path("group/state.dat")), "state\n");
  // In its own directory root creates the log 0600 and appends to it.
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=in/run.log"}).err, "");
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=in/run.log"}).err, "");
  EXPECT_EQ(log_lines(path("in/run.log")).size(), 2u);
  EXPECT_EQ(stat_of(path("in/run.log")).st_mode & 07777, 0600u);
}

// The attacker swaps two directories of its own in a loop, one of them holding a log of root's
// name: no run writes a log there, and each says why.
TEST_P(RacedLogAttacker, ALogInASwappedSharedDirectoryIsNeverWritten) {
  fs::create_directories(path("evil/logs"));
  fs::create_directories(path("evil/other"));
  for (const char* dir : {"evil", "evil/logs", "evil/other"}) attacker_owns(path(dir));
  testing_support::Exchanger exchange(path("evil/logs"), path("evil/other"));
  const auto outcomes = testing_support::for_three_seconds([&] {
    return convert({"--version", "--log=evil/logs/run.log"});
  });
  EXPECT_TRUE(exchange.stop());
  for (const auto& [outcome, count] : outcomes) {
    EXPECT_EQ(outcome, "0 Could not log to 'evil/logs/run.log'!\na directory others can write\n")
        << count << " times";
  }
  EXPECT_FALSE(fs::exists(path("evil/logs/run.log")));
  EXPECT_FALSE(fs::exists(path("evil/other/run.log")));
}

// In root's own private directory the log's name is opened as it was looked at. A link there is
// followed as the link rule allows, which a link into a directory others can write is not: while
// root's log and such a link swap names in a loop, no run appends to the secret behind it. A FIFO
// or a device at the log's name is never blocked on.
TEST_P(RacedLogAttacker, TheLogIsOpenedAsItWasLookedAt) {
  fs::create_directory(path("shared"));
  ASSERT_EQ(::chmod(path("shared").c_str(), 0777), 0);
  write_file(path("shared/secret"), "secret\n");
  ASSERT_EQ(::chmod(path("shared/secret").c_str(), 0600), 0);
  write_file(path("private/run.log"), "");
  ASSERT_EQ(::chmod(path("private").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("../shared/secret", path("private/swap").c_str()), 0);
  // Looked at as a link: refused.
  EXPECT_EQ(convert({"--version", "--log=private/swap"}).err,
            "Could not log to 'private/swap'!\na directory others can write\n");
  testing_support::Exchanger exchange(path("private/run.log"), path("private/swap"), true);
  const auto outcomes = testing_support::for_three_seconds([&] {
    return convert({"--version", "--log=private/run.log"});
  });
  EXPECT_TRUE(exchange.stop());
  EXPECT_EQ(read_file(path("shared/secret")), "secret\n");
  EXPECT_GT(outcomes.size(), 0u);
  // A FIFO and a device at the log's name.
  fs::remove(path("private/run.log"));
  fs::remove(path("private/swap"));
  ASSERT_EQ(::mkfifo(path("private/run.log").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/null", path("private/null.log").c_str()), 0);
  for (const char* log : {"private/run.log", "private/null.log"}) {
    testing_support::RunOptions options;
    options.cwd = dir_.path();
    options.args = {"--version", std::string("--log=") + log};
    options.timeout_seconds = 10;
    const RunResult r = run_racing(options);
    EXPECT_FALSE(r.timed_out) << log;
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_TRUE(r.err.starts_with("Could not log to '" + std::string(log) + "'!\n")) << r.err;
  }
}

// An argument or a file's content cannot forge a log line or reach the sysop's terminal: a line
// feed, ESC, BEL, CR and bytes that are not UTF-8 are written as \xNN, in the log and in every
// message, and the log stays UTF-8 with one line a run.
TEST_F(Program, ArgumentsAndContentAreShownAsPlainText) {
  copy_chain("dos_board", "in");
  const std::string forged =
      "x\n2027-01-01T00:00:00+00:00 node 1 '/D' ok /doors/lord/dorinfo1.def 0";
  RunResult r = run({"/D", "-Iin", "--log=run.log", forged}, {"TZ=UTC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Switch not found 'x\\x0A2027-01-01T00:00:00+00:00 node 1 '/D' ok "
            "/doors/lord/dorinfo1.def 0'!\r\r\n");
  // BBSDEV.DRP's version line, and a layout's unknown key, carry an escape to the terminal.
  std::string drp = read_file(testing_support::kFixtures / "bbsdev_socket/BBSDEV.DRP");
  drp.replace(0, drp.find("\r\n"), "2.0\x1B]0;owned\x07\x1B[2J");
  write_file(path("drp/BBSDEV.DRP"), drp);
  r = run({"/FB", "/W", "-Idrp", "--log=run.log"}, {"TZ=UTC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Not a BBSDEV.DRP: 'drp/BBSDEV.DRP' is version 2.0\\x1B]0;owned\\x07\\x1B[2J!\n");
  write_file(path("layout.txt"), std::string("{ali\x1B[2J\rs\xC2\x9B\xFF\0}\n", 16));
  r = run({"-Iin", "--layout=layout.txt", "--log=run.log"}, {"TZ=UTC"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ali\\x1B[2J\\x0Ds\\xC2\\x9B\\xFF\\x00"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\0'), std::string::npos) << r.err;
  // An output directory of bytes that are not UTF-8, and a line separator.
  const std::string odd = "out\xE9\xE2\x80\xA8";
  fs::create_directory(path(odd));
  EXPECT_EQ(run({"/D", "-Iin", "-O" + odd, "--log=run.log"}, {"TZ=UTC"}).status, 0);
  const std::vector<std::string> lines = log_lines(path("run.log"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(25),
            " node 1 '/D' '-Iin' 'x\\x0A2027-01-01T00:00:00+00:00 node 1 "
            "'\\''/D'\\'' ok /doors/lord/dorinfo1.def 0' Switch not found "
            "'x\\x0A2027-01-01T00:00:00+00:00 node 1 '/D' ok "
            "/doors/lord/dorinfo1.def 0'! 1");
  EXPECT_NE(lines[1].find("is version 2.0\\x1B]0;owned\\x07\\x1B[2J! 1"), std::string::npos);
  EXPECT_EQ(lines[3].substr(25),
            " node 1 '/D' '-Iin' '-Oout\\xE9\\xE2\\x80\\xA8' ok "
            "'out\\xE9\\xE2\\x80\\xA8/dorinfo1.def' 0");
  for (const std::string& line : lines) {
    for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    for (char c : line) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line;
  }
}

// The log's status is the process's exit status, standard output that cannot be written included.
TEST_F(Program, TheLogRecordsTheExitStatus) {
  copy_chain("dos_board", "in");
  struct Case {
    std::vector<std::string> args;
    const char* out;
    int status;
  };
  for (const Case& c : std::vector<Case>{{{"--version"}, "/dev/full", 255},
                                         {{"--version"}, "", 0},
                                         {{"--json", "-Iin"}, "/dev/full", 255},
                                         {{"/H"}, "/dev/full", 255},
                                         {{"/D", "-Inowhere"}, "/dev/full", 1}}) {
    SCOPED_TRACE(c.args.at(0) + " " + c.out);
    fs::remove(path("run.log"));
    RunOptions options;
    options.args = c.args;
    options.args.emplace_back("--log=run.log");
    options.stdout_path = c.out;
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, c.status);
    const std::vector<std::string> lines = log_lines(path("run.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" " + std::to_string(c.status))) << lines[0];
  }
}

// A disk that fills in the middle of a line leaves part of it; the next run's line starts on a
// line of its own. Each run's line is one write.
TEST_F(Program, ALogLineCutShortIsEndedBeforeTheNext) {
  copy_chain("dos_board", "in");
  // The earlier line is longer than what the run prints, which the size limit cuts as well.
  const std::string earlier(4095, 'e');
  write_file(path("run.log"), earlier + "\n");
  RunOptions options;
  options.args = {"--explain", "-Iin", "--log=run.log"};
  options.env = {"TZ=UTC"};
  options.stdout_path = "/dev/null";
  options.file_size_limit = earlier.size() + 1 + 10;  // 10 bytes of the line fit
  RunResult r = run_with(options);
  EXPECT_EQ(r.status, 0);
  // A write cut short is what a full disk gives.
  EXPECT_EQ(r.err, "Could not log to 'run.log'!\nNo space left on device\n");
  const std::string partial = read_file(path("run.log"));
  ASSERT_EQ(partial.size(), earlier.size() + 1 + 10);
  r = run({"--json", "-Iin", "--log=run.log"}, {"TZ=UTC"});
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = log_lines(path("run.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], earlier);
  EXPECT_EQ(lines[1], partial.substr(earlier.size() + 1));
  EXPECT_EQ(lines[2].substr(25), " node 1 '--json' '-Iin' explained 0");
  // A log that never ended its last line is not glued to either.
  write_file(path("old.log"), "no end");
  run({"--json", "-Iin", "--log=old.log"}, {"TZ=UTC"});
  EXPECT_EQ(log_lines(path("old.log")).at(0), "no end");
}

INSTANTIATE_TEST_SUITE_P(Races, RacedLogAttacker,
                         ::testing::Values(testing_support::Race::kFree,
                                           testing_support::Race::kHeldOpen),
                         testing_support::race_name);

}  // namespace
