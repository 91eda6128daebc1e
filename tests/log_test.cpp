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
      " node 3 '/D' '-Iin' '/N3' ok dorinfo3.def 0",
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

// A link at the log's name in a shared directory is not followed, and an old log there is
// appended to only when it has one link and belongs to root, the running user or the directory's
// owner.
TEST_F(LogAttacker, TheLogIsOpenedAsAnOutputIs) {
  write_file(path("victim.conf"), "precious\n");
  fs::create_directory(path("sticky"));
  fs::permissions(path("sticky"), fs::perms(01777));
  fs::create_directory(path("evil"));
  attacker_owns(path("evil"));
  for (const char* dir : {"sticky", "evil"}) {
    SCOPED_TRACE(dir);
    const std::string log = std::string(dir) + "/run.log";
    attacker_runs("/bin/ln", {"-s", path("victim.conf").string(), log});
    RunResult r = convert({"/D", "-Iin", "-Oin", "--log=" + log});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Could not log to '" + log + "'!\n");
    EXPECT_EQ(read_file(path("victim.conf")), "precious\n");
    // Another user's own file there, or a second link to root's.
    attacker_runs("/bin/rm", {"-f", log});
    attacker_runs("/bin/sh", {"-c", "echo mine >" + log});
    r = convert({"/D", "-Iin", "-Oin", "--log=" + log});
    const bool owner = std::string(dir) == "evil";  // the directory's owner's own log
    EXPECT_EQ(r.err, owner ? "" : "Could not log to '" + log + "'!\n");
    attacker_runs("/bin/rm", {"-f", log});
  }
  // In its own directory root creates the log 0600 and appends to it.
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=in/run.log"}).err, "");
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=in/run.log"}).err, "");
  EXPECT_EQ(log_lines(path("in/run.log")).size(), 2u);
  EXPECT_EQ(stat_of(path("in/run.log")).st_mode & 07777, 0600u);
  ASSERT_EQ(::link(path("in/run.log").c_str(), path("sticky/second.log").c_str()), 0);
  EXPECT_EQ(convert({"/D", "-Iin", "-Oin", "--log=sticky/second.log"}).err,
            "Could not log to 'sticky/second.log'!\n");
  EXPECT_EQ(log_lines(path("in/run.log")).size(), 2u);
}

}  // namespace
