// End-to-end: the built program run in temporary directories, its standard output, standard
// error, exit status and the files it leaves compared byte for byte.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::cased;
using testing_support::kErrEnd;
using testing_support::kFixtures;
using testing_support::kWindows;
using testing_support::listed;
using testing_support::names_in;
using testing_support::Program;
using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::shown;
using testing_support::split_dos;
using testing_support::write_file;

TEST_F(Program, HelpGoesToStandardOutputAsDosText) {
  for (const char* sw : {"/H", "-h", "/Hxyz"}) {
    const RunResult r = run({"/C", sw, "Q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, read_file(kFixtures / (kWindows ? "help-windows.out" : "help.out")));
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

// The help's line ends, as the README states them: CR CR LF after text, CR LF on an empty line.
TEST_F(Program, TheHelpEndsItsLinesAsTheReadmeSays) {
  const std::string help = run({"--help"}).out;
  ASSERT_FALSE(help.empty());
  int text_lines = 0;
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t lf = help.find('\n', start);
    ASSERT_NE(lf, std::string::npos);
    const std::string line = help.substr(start, lf - start);
    if (line == "\r") {
      start = lf + 1;
      continue;
    }
    EXPECT_TRUE(line.ends_with("\r\r")) << line;
    EXPECT_EQ(line.find('\r'), line.size() - 2) << line;
    ++text_lines;
    start = lf + 1;
  }
  EXPECT_GT(text_lines, 20);
  EXPECT_NE(read_file(kFixtures.parent_path().parent_path() / "README.md")
                .find("each line of text ending in CR CR LF"),
            std::string::npos);
}

TEST_F(Program, GnuHelpAndVersion) {
  RunResult r = run({"/C", "--help", "Q"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(kFixtures / (kWindows ? "help-windows.out" : "help.out")));
  r = run({"/W", "--version", "/H"}, {"ANSI="});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "chainconv " CHAINCONV_VERSION
                   "\r\nCopyright (c) 2026 the chainconv authors. MIT License.\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(Program, PlainArgumentEndsTheRun) {
  const RunResult r = run({"/C", "Q", "/H"}, {"ANSI="});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Switch not found 'Q'!\r\r\n");
  // In ANSI mode standard error gets the message plain too, for a board that logs it.
  EXPECT_EQ(r.err, "Switch not found 'Q'!" + kErrEnd);
}

TEST_F(Program, MissingKind) {
  RunResult r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Plain: not a terminal; with no arguments at all, where to start.
  EXPECT_EQ(r.err, "Output Door Type not specified!" + kErrEnd +
                       "chainconv --help lists the switches." + kErrEnd);
  r = run({"/X"});
  EXPECT_EQ(r.err, "Output Door Type not specified!" + kErrEnd);
  for (const char* env : {"ANSI=", "BBS=WWIV"}) {
    r = run({"/X"}, {env});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\x1B[0;5;31mOutput Door Type not specified!\x1B[0m");
    EXPECT_EQ(r.err, "Output Door Type not specified!" + kErrEnd);
  }
  r = run({"/A"});
  EXPECT_EQ(r.out, "\x1B[0;5;31mOutput Door Type not specified!\x1B[0m");
}

#ifndef _WIN32
TEST_F(Program, OnATerminalMessagesAreColouredAndTheLineIsEnded) {
  RunOptions options;
  options.args = {"/C"};
  options.stderr_terminal = true;
  options.env = {"TERM=xterm"};
  RunResult r = run_with(options);
  EXPECT_EQ(r.status, 1);
  // The terminal turns the final line feed into CR LF.
  EXPECT_EQ(r.err, "\x1B[0;31;40mCan't Open 'chain.txt'!\x1B[0m\r\n");
  for (const char* env : {"NO_COLOR=1", "TERM=dumb"}) {
    options.env = {env};
    r = run_with(options);
    EXPECT_EQ(r.err, "Can't Open 'chain.txt'!\r\n") << env;
  }
}
#endif  // the terminal is a POSIX pseudo-terminal

TEST_F(Program, MissingInput) {
  RunResult r = run({"/C", "/Iin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + shown("in", "chain.txt") + "'!" + kErrEnd);
  r = run({"/W"}, {"BBS="});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\x1B[0;31mCan't Open '" + shown("", "chain.txt") + "'!\x1B[0m");
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(Program, TooShortAFileIsRefused) {
  std::string lines;
  for (int i = 0; i < 29; ++i) lines += "x\r\n";
  write_file(path("chain.txt"), lines);
  const RunResult r = run({"/D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Not a CHAIN.TXT: '" + shown("", "chain.txt") + "' has only 29 lines!" + kErrEnd);
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{cased("chain.txt")});
}

TEST_F(Program, MissingOutputDirectory) {
  copy_chain("wwiv5_local", "in");
  for (auto [kind, name] :
       {std::pair{"/W", "chain.txt"}, {"/C", "callinfo.bbs"}, {"/D", "dorinfo1.def"}}) {
    const RunResult r = run({kind, "/Iin", "/Onowhere/"});
    EXPECT_EQ(r.status, 1);
    // The system's reason on a line of its own.
    EXPECT_EQ(r.err, "Could not open '" + shown("nowhere", name) + "'!" + kErrEnd +
                         "No such file or directory" + kErrEnd);
    EXPECT_EQ(r.out, "");
  }
  // The caller of this fixture uses ANSI, so the message comes out in ANSI form, and plain on
  // standard error.
  copy_chain("dos_board", "ansi");
  const RunResult r = run({"/C", "/Iansi", "/Onowhere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\x1B[0;5;31mCould not open '" + shown("nowhere", "callinfo.bbs") +
                       "'!\x1B[0m\x1B[0m\r\nNo such file or directory\x1B[0m");
  EXPECT_EQ(r.err, "Could not open '" + shown("nowhere", "callinfo.bbs") + "'!" + kErrEnd +
                       "No such file or directory" + kErrEnd);
  EXPECT_EQ(listed(dir_.path()), (std::vector<std::string>{cased("ansi"), cased("in")}));
}

// A whole run from in/ to out/, its one file compared with the expected file byte for byte.
class WholeRun : public Program {
 protected:
  void expect_written(const std::vector<std::string>& switches, const char* written,
                      const fs::path& expected) {
    fs::create_directory(path("out"));
    std::vector<std::string> args = {"/Iin/", "/Oout"};
    args.insert(args.end(), switches.begin(), switches.end());
    // DOOR.SYS derives a birth date from today: 2026-12-22 here.
    const RunResult r = run(args, {"SOURCE_DATE_EPOCH=1797897600"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listed(path("out")), std::vector<std::string>{cased(written)});
    EXPECT_EQ(read_file(path("out") / written), read_file(expected));
  }
};

// A whole run from a fixture's CHAIN.TXT, compared with the expected file.
struct FixtureCase {
  const char* fixture;
  std::vector<std::string> args;
  const char* written;   // the name the program must create in the output directory
  const char* expected;  // under the fixture's expected/
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.fixture << " -> " << c.expected;
}

class FixtureRun : public WholeRun, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(FixtureRun, WritesTheExpectedFileByteForByte) {
  const FixtureCase& c = GetParam();
  copy_chain(c.fixture, "in", "CHAIN.TXT");
  expect_written(c.args, c.written, kFixtures / c.fixture / "expected" / c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRun,
    ::testing::Values(
        FixtureCase{"dos_board", {"/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"dos_board", {"/D", "/X"}, "dorinfo1.def", "dorinfo1.def-alias"},
        FixtureCase{"dos_board", {"/W"}, "chain.txt", "chain.txt"},
        FixtureCase{"wwiv5_local", {"/W", "/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"wwiv5_local", {"-d"}, "dorinfo1.def", "dorinfo1.def"},
        FixtureCase{"wwiv5_local", {"/x", "/w"}, "chain.txt", "chain.txt-alias"},
        FixtureCase{"wwiv5_telnet", {"/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"wwiv5_telnet", {"/X", "/D"}, "dorinfo1.def", "dorinfo1.def-alias"},
        FixtureCase{"dos_board", {"/S"}, "door.sys", "door.sys"},
        FixtureCase{"dos_board", {"/3", "/X", "/A"}, "door32.sys", "door32.sys-alias-ansi"},
        FixtureCase{"dos_board", {"/K", "/W"}, "chain.txt", "chain.txt-kit"},
        FixtureCase{"dos_board", {"/K", "/C"}, "callinfo.bbs", "callinfo.bbs-kit"},
        FixtureCase{"dos_board", {"/K", "/D", "/N10"}, "dorinfoA.def", "dorinfoA.def-kit"},
        FixtureCase{"wwiv5_local", {"/S", "/X", "/N2"}, "door.sys", "door.sys-alias-node2"},
        FixtureCase{"wwiv5_local", {"/3"}, "door32.sys", "door32.sys"},
        FixtureCase{"wwiv5_local", {"/K", "/C"}, "callinfo.bbs", "callinfo.bbs-kit"},
        FixtureCase{"wwiv5_local", {"/K", "/X", "/W"}, "chain.txt", "chain.txt-kit-alias"},
        FixtureCase{"wwiv5_local", {"/D", "/K", "/N36"}, "dorinfo1.def", "dorinfo1.def-kit"},
        FixtureCase{"wwiv5_telnet", {"/S", "/A"}, "door.sys", "door.sys-ansi"},
        FixtureCase{"wwiv5_telnet", {"/3", "/X", "/N7"}, "door32.sys", "door32.sys-alias-node7"},
        FixtureCase{"wwiv5_telnet", {"/K", "/D", "/X"}, "dorinfo1.def", "dorinfo1.def-kit-alias"},
        FixtureCase{"wwiv5_telnet", {"/K", "/C"}, "callinfo.bbs", "callinfo.bbs-kit"},
        FixtureCase{"wwiv5_telnet", {"/S", "/K", "/X"}, "door.sys", "door.sys-alias"},
        FixtureCase{"wwiv5_telnet", {"/W"}, "chain.txt", "chain.txt"},
        // A Synchronet-style board: 30 lines, upper-case names, local marked on line 15 only.
        FixtureCase{"synchronet_local", {"/W"}, "chain.txt", "chain.txt"},
        FixtureCase{"synchronet_local", {"/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"synchronet_local", {"/D"}, "dorinfo1.def", "dorinfo1.def"},
        FixtureCase{"synchronet_local", {"/S"}, "door.sys", "door.sys"},
        FixtureCase{"synchronet_local", {"/3"}, "door32.sys", "door32.sys"},
        FixtureCase{"synchronet_local", {"/K", "/W"}, "chain.txt", "chain.txt-kit"},
        FixtureCase{"synchronet_remote", {"/W"}, "chain.txt", "chain.txt"},
        FixtureCase{"synchronet_remote", {"/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"synchronet_remote", {"/D"}, "dorinfo1.def", "dorinfo1.def"},
        FixtureCase{"synchronet_remote", {"/S"}, "door.sys", "door.sys"},
        FixtureCase{"synchronet_remote", {"/3"}, "door32.sys", "door32.sys"},
        FixtureCase{"synchronet_remote", {"/K", "/W"}, "chain.txt", "chain.txt-kit"},
        // WWIV 5 remote: 37 lines, LF only, names with inner capitals.
        FixtureCase{"wwiv5_remote", {"/W"}, "chain.txt", "chain.txt"},
        FixtureCase{"wwiv5_remote", {"/C"}, "callinfo.bbs", "callinfo.bbs"},
        FixtureCase{"wwiv5_remote", {"/D"}, "dorinfo1.def", "dorinfo1.def"},
        FixtureCase{"wwiv5_remote", {"/S"}, "door.sys", "door.sys"},
        FixtureCase{"wwiv5_remote", {"/3"}, "door32.sys", "door32.sys"},
        FixtureCase{"wwiv5_remote", {"/K", "/W"}, "chain.txt", "chain.txt-kit"},
        // BBSDEV.DRP, local and remote, with the connection the board gives on the command line.
        FixtureCase{"wwiv5_local", {"/B"}, "BBSDEV.DRP", "BBSDEV.DRP"},
        FixtureCase{"wwiv5_remote", {"/B"}, "BBSDEV.DRP", "BBSDEV.DRP"},
        FixtureCase{"wwiv5_telnet", {"/B", "--comm=socket:5"}, "BBSDEV.DRP", "BBSDEV.DRP-comm"},
        // A Linux board's UTF-8 names and paths for DOS doors: code page 437 and DOS paths, with
        // /K and the time cap; without them, as they are.
        FixtureCase{"linux_board",
                    {"/D", "/K", "--cp437", "--dos-path=/srv/wwiv=C:\\WWIV"},
                    "dorinfo1.def",
                    "dorinfo1.def-kit-cp437-dos"},
        FixtureCase{"linux_board",
                    {"/S", "--cp437", "--dos-path=/srv/wwiv=C:\\WWIV"},
                    "door.sys",
                    "door.sys-cp437-dos"},
        FixtureCase{"linux_board",
                    {"/W", "/K", "--cp437", "--dos-path=/srv/wwiv=C:\\WWIV", "--max-minutes=10"},
                    "chain.txt",
                    "chain.txt-kit-cp437-dos-max10"},
        FixtureCase{"linux_board", {"/S"}, "door.sys", "door.sys-utf8"},
        // TRIBBS.SYS, SFDOORS.DAT and DOORFILE.SR: local and remote, /X and node 12.
        FixtureCase{"wwiv5_local", {"/T"}, "tribbs.sys", "tribbs.sys"},
        FixtureCase{"wwiv5_local", {"/P", "/X"}, "sfdoors.dat", "sfdoors.dat-alias"},
        FixtureCase{"wwiv5_local", {"/R", "/N12"}, "doorfile.sr", "doorfile.sr-node12"},
        FixtureCase{"wwiv5_telnet", {"/T", "/X", "/N12"}, "tribbs.sys", "tribbs.sys-alias-node12"},
        FixtureCase{"wwiv5_telnet", {"/P", "/N12"}, "sfdoors.dat", "sfdoors.dat-node12"},
        FixtureCase{"wwiv5_telnet", {"/R", "/X"}, "doorfile.sr", "doorfile.sr-alias"},
        FixtureCase{"dos_board", {"/T", "/K"}, "tribbs.sys", "tribbs.sys"},
        FixtureCase{"dos_board", {"/P"}, "sfdoors.dat", "sfdoors.dat"},
        FixtureCase{"dos_board", {"/R", "/A"}, "doorfile.sr", "doorfile.sr-ansi"}));

// A whole run from another layout: the fixture's input file read with /F, compared with the
// file expected under the fixture's expected/from-<input>/ (expected/ for CHAIN.TXT).
struct ReadCase {
  const char* fixture;
  const char* input;  // the fixture's file, copied to in/ under its upper-case name
  std::vector<std::string> args;
  const char* written;
  const char* expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.fixture << "/" << c.input << " -> " << c.expected;
}

class ReadRun : public WholeRun, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRun, WritesTheExpectedFileByteForByte) {
  const ReadCase& c = GetParam();
  copy_input(c.fixture, c.input, "in", testing_support::upper(c.input));
  const fs::path from = std::string_view(c.input) == "chain.txt"
                            ? fs::path()
                            : fs::path(std::string("from-") + c.input);
  expect_written(c.args, c.written, kFixtures / c.fixture / "expected" / from / c.expected);
  // The input is never touched.
  EXPECT_EQ(read_file(path("in") / testing_support::upper(c.input)),
            read_file(kFixtures / c.fixture / c.input));
}

// Every input kind to every output kind.
std::vector<ReadCase> every_kind_to_every_kind() {
  struct Input {
    const char* fixture;
    const char* file;
    const char* from;
    const char* dorinfo = "dorinfo1.def";  // the node the input names picks the DORINFO file
  };
  const Input inputs[] = {
      {"synchronet_remote", "door.sys", "/FS"},
      {"synchronet_local", "door.sys", "/fs"},
      {"synchronet_remote", "door32.sys", "/F3"},
      {"synchronet_local", "door32.sys", "-F3"},
      {"synchronet_remote", "callinfo.bbs", "/FC"},
      {"synchronet_local", "callinfo.bbs", "/Fc"},
      {"mystic_remote", "door32.sys", "/F3", "dorinfo3.def"},
      {"mystic_local", "door32.sys", "/F3"},
      {"mystic_remote", "dorinfo1.def", "/FD"},
      {"mystic_local", "dorinfo1.def", "/FD"},
      // /FW is CHAIN.TXT, read as without it.
      {"wwiv5_remote", "chain.txt", "/FW"},
      // BBSDEV.DRP as ENiGMA and other boards write it: a socket and a UTF-8 name for a code
      // page 437 screen; standard I/O, no logoff time, the sysop, LF line ends and a later
      // minor version; a local session, an offset time and the co-sysop.
      {"bbsdev_socket", "BBSDEV.DRP", "/FB", "dorinfo3.def"},
      {"bbsdev_stdio", "BBSDEV.DRP", "/Fb", "dorinfo1.def"},
      {"bbsdev_local", "BBSDEV.DRP", "-FB", "dorinfoC.def"},
      // As Synchronet writes them: TRIBBS.SYS without line 20, SFDOORS.DAT's 24 lines with the
      // logon in seconds on line 15, a local one.
      {"synchronet_doors", "tribbs.sys", "/FT", "dorinfoC.def"},
      {"synchronet_doors", "sfdoors.dat", "/Fp", "dorinfoC.def"},
      {"synchronet_doors", "doorfile.sr", "-FR"},
  };
  const std::pair<const char*, const char*> outputs[] = {
      {"/W", "chain.txt"},  {"/C", "callinfo.bbs"}, {"/D", "dorinfo1.def"},
      {"/S", "door.sys"},   {"/3", "door32.sys"},   {"/B", "BBSDEV.DRP"},
      {"/T", "tribbs.sys"}, {"/P", "sfdoors.dat"},  {"/R", "doorfile.sr"}};
  std::vector<ReadCase> cases;
  for (const Input& in : inputs) {
    for (const auto& [sw, name] : outputs) {
      const char* written = std::string_view(sw) == "/D" ? in.dorinfo : name;
      cases.push_back({in.fixture, in.file, {in.from, sw}, written, written});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ReadRun, ::testing::ValuesIn(every_kind_to_every_kind()));

// The same kind in and out keeps what the run does not change; the switches that change a line.
INSTANTIATE_TEST_SUITE_P(
    SameKind, ReadRun,
    ::testing::Values(
        // --comm rewrites the connection lines of a remote session, also of its own kind; /N
        // and /A their lines; /X and /K change nothing in BBSDEV.DRP's one name.
        ReadCase{"mystic_remote",
                 "door32.sys",
                 {"/F3", "/3", "--comm=socket:9"},
                 "door32.sys",
                 "door32.sys-comm"},
        ReadCase{"bbsdev_socket",
                 "BBSDEV.DRP",
                 {"/FB", "/B", "--comm=stdio", "/N5", "/A", "/X", "/K"},
                 "BBSDEV.DRP",
                 "BBSDEV.DRP-comm-node5-ansi"},
        ReadCase{"bbsdev_local",
                 "BBSDEV.DRP",
                 {"/FB", "/B", "--comm=socket:4", "/N5", "/A"},
                 "BBSDEV.DRP",
                 "BBSDEV.DRP-node5-ansi"},
        ReadCase{"mystic_remote",
                 "door32.sys",
                 {"/F3", "/B", "--comm=stdio"},
                 "BBSDEV.DRP",
                 "BBSDEV.DRP-comm"},
        ReadCase{"mystic_local",
                 "door32.sys",
                 {"/F3", "/B", "--comm=socket:9"},
                 "BBSDEV.DRP",
                 "BBSDEV.DRP-comm"},

        ReadCase{
            "synchronet_remote", "door.sys", {"/FS", "/S", "/N2"}, "door.sys", "door.sys-node2"},
        ReadCase{"synchronet_remote",
                 "door.sys",
                 {"/FS", "/S", "/X", "/A"},
                 "door.sys",
                 "door.sys-alias-ansi"},
        ReadCase{"synchronet_remote",
                 "door32.sys",
                 {"/F3", "/3", "/N2"},
                 "door32.sys",
                 "door32.sys-node2"},
        ReadCase{"synchronet_remote",
                 "callinfo.bbs",
                 {"/FC", "/C", "/K"},
                 "callinfo.bbs",
                 "callinfo.bbs-kit"},
        ReadCase{"synchronet_local",
                 "callinfo.bbs",
                 {"/FC", "/C", "/K"},
                 "callinfo.bbs",
                 "callinfo.bbs-kit"},
        ReadCase{"mystic_remote",
                 "dorinfo1.def",
                 {"/FD", "/D", "/K"},
                 "dorinfo1.def",
                 "dorinfo1.def-kit"},
        ReadCase{"mystic_local",
                 "dorinfo1.def",
                 {"/FD", "/D", "/X"},
                 "dorinfo1.def",
                 "dorinfo1.def-alias"},
        // The node of the input names the node of the output; /N overrides it.
        ReadCase{
            "mystic_remote", "door32.sys", {"/F3", "/D", "/N12"}, "dorinfoC.def", "dorinfoC.def"},
        ReadCase{"mystic_remote",
                 "door32.sys",
                 {"/F3", "/S", "/N7", "/K"},
                 "door.sys",
                 "door.sys-node7-kit"},
        // The names: the alias where the input labels one, the door-kit CHAIN.TXT.
        ReadCase{
            "synchronet_remote", "door.sys", {"/FS", "/W", "/X"}, "chain.txt", "chain.txt-alias"},
        ReadCase{
            "synchronet_remote", "door.sys", {"/FS", "/W", "/K"}, "chain.txt", "chain.txt-kit"},
        ReadCase{"synchronet_local",
                 "door32.sys",
                 {"/F3", "/W", "/K", "/X"},
                 "chain.txt",
                 "chain.txt-kit-alias"}));

// --explain and --json on the fixtures of every kind, whole outputs compared with the files
// under the fixture's expected/explain/ (text with LF line ends; CR LF where the platform's are).
struct ExplainCase {
  const char* fixture;
  const char* input;  // copied into the run's directory under its upper-case name
  std::vector<std::string> args;
  const char* expected;  // the name of the .txt and .json under expected/explain/
  std::vector<std::string> env = {};
};

void PrintTo(const ExplainCase& c, std::ostream* os) {
  *os << c.fixture << "/" << c.expected;
}

class ExplainRun : public Program, public ::testing::WithParamInterface<ExplainCase> {};

TEST_P(ExplainRun, PrintsTheWholeExplanation) {
  const ExplainCase& c = GetParam();
  copy_input(c.fixture, c.input, ".", testing_support::upper(c.input));
  const fs::path expected = kFixtures / c.fixture / "expected" / "explain" / c.expected;
  std::vector<std::string> env = c.env;
  env.push_back("SOURCE_DATE_EPOCH=1797897600");
  env.push_back("ANSI=");  // never an escape sequence, whatever ANSI mode says
  for (const char* mode : {"--explain", "--json"}) {
    std::vector<std::string> args = c.args;
    args.push_back(mode);
    args.push_back("/C");  // replaced by the explanation: no file is written
    const RunResult r = run(args, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string want = read_file(fs::path(expected.string() + (mode[2] == 'j' ? ".json" : ".txt")));
    if (kWindows && mode[2] == 'e') {
      std::string dos;
      for (char ch : want) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      want = dos;
    }
    EXPECT_EQ(r.out, want) << mode;
  }
  EXPECT_EQ(names_in(dir_.path()),
            std::vector<std::string>{cased(testing_support::upper(c.input))});
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ExplainRun,
    ::testing::Values(ExplainCase{"synchronet_remote", "chain.txt", {}, "chain.txt"},
                      ExplainCase{"synchronet_remote", "door.sys", {"/FS"}, "door.sys"},
                      ExplainCase{"synchronet_remote", "door32.sys", {"/F3"}, "door32.sys"},
                      ExplainCase{"synchronet_remote", "callinfo.bbs", {"/FC"}, "callinfo.bbs"},
                      ExplainCase{"synchronet_local", "chain.txt", {"/FW"}, "chain.txt"},
                      ExplainCase{"synchronet_local", "door.sys", {"/FS"}, "door.sys"},
                      ExplainCase{"synchronet_local", "door32.sys", {"/F3"}, "door32.sys"},
                      ExplainCase{"synchronet_local", "callinfo.bbs", {"/FC"}, "callinfo.bbs"},
                      ExplainCase{"mystic_remote", "door32.sys", {"/F3"}, "door32.sys"},
                      ExplainCase{"mystic_remote", "dorinfo1.def", {"/FD"}, "dorinfo1.def"},
                      ExplainCase{"mystic_local", "door32.sys", {"/F3", "/N9"}, "door32.sys-node9"},
                      ExplainCase{
                          "mystic_local", "dorinfo1.def", {"/FD", "/N40"}, "dorinfo1.def-node40"},
                      ExplainCase{"wwiv5_remote", "chain.txt", {}, "chain.txt"},
                      ExplainCase{"synchronet_doors", "tribbs.sys", {"/FT"}, "tribbs.sys"},
                      ExplainCase{"synchronet_doors", "sfdoors.dat", {"/FP"}, "sfdoors.dat"},
                      ExplainCase{"synchronet_doors", "doorfile.sr", {"/FR"}, "doorfile.sr"},
                      ExplainCase{"dos_board", "CHAIN.TXT", {"/A", "/X", "/K"}, "chain.txt"},
                      ExplainCase{"synchronet_remote",
                                  "door.sys",
                                  {"/FS"},
                                  "door.sys-password",
                                  {"CHAINCONV_SHOW_PASSWORD=1"}}));

// With --explain or --json anywhere, every message goes plain to standard error and standard
// output stays empty.
TEST_F(Program, ExplainingKeepsMessagesOffStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  copy_input("synchronet_remote", "door.sys", "short", "DOOR.SYS");
  write_file(path("short") / "DOOR.SYS",
             read_file(kFixtures / "synchronet_remote/door.sys").substr(0, 60));
  const Case cases[] = {
      {{"Q", "--json"}, "Switch not found 'Q'!" + kErrEnd},
      {{"/A", "/N0", "--explain"}, "Node must be a number from 1 to 999!" + kErrEnd},
      {{"--explain", "/A", "/FX"},
       "Input Door Type must be one of W, C, D, S, 3, B, T, P, R!" + kErrEnd},
      {{"--json", "/A", "/Inowhere"},
       "Can't Open '" + shown("nowhere", "chain.txt") + "'!" + kErrEnd},
      {{"--explain", "/FS", "/Ishort"},
       "Not a DOOR.SYS: '" + shown("short", "DOOR.SYS") + "' has only 11 lines!" + kErrEnd},
  };
  for (const Case& c : cases) {
    for (const char* env : {"ANSI=", "NOTHING="}) {
      const RunResult r = run(c.args, {env});
      EXPECT_EQ(r.status, 1) << c.args[0];
      EXPECT_EQ(r.out, "") << c.args[0];
      EXPECT_EQ(r.err, c.err);
    }
  }
  // Without them, the same messages take their usual ways.
  EXPECT_EQ(run({"Q"}).out, "Switch not found 'Q'!\r\r\n");
  EXPECT_EQ(run({"/A", "/N0"}).out, "\x1B[0;31mNode must be a number from 1 to 999!\x1B[0m");
}

TEST_F(Program, AnsiModeFromTheSwitchOrTheEnvironmentStatesColour) {
  copy_chain("wwiv5_local", ".", "CHAIN.TXT");  // its caller does not use ANSI
  RunResult r = run({"/D"});
  EXPECT_EQ(read_file(path("dorinfo1.def")),
            read_file(kFixtures / "wwiv5_local/expected/dorinfo1.def"));
  EXPECT_EQ(split_dos(read_file(path("dorinfo1.def"))).at(9), "0");  // monochrome
  for (auto [args, env] :
       {std::pair<std::vector<std::string>, std::vector<std::string>>{{"/A"}, {}},
        {{}, {"ANSI="}},
        {{}, {"BBS=1"}}}) {
    args.push_back("/C");
    r = run(args, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");  // nothing is printed on success, in either mode
    const std::string callinfo = read_file(path("callinfo.bbs"));
    EXPECT_NE(callinfo.find("\r\nCOLOR\r\n"), std::string::npos);
    args.back() = "/D";
    EXPECT_EQ(run(args, env).status, 0);
    EXPECT_EQ(split_dos(read_file(path("dorinfo1.def"))).at(9), "1");  // colour
  }
  r = run({"/C"});
  EXPECT_NE(read_file(path("callinfo.bbs")).find("\r\nMONO\r\n"), std::string::npos);
}

TEST_F(Program, RewritesChainTxtInPlace) {
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "plain");
    copy_chain("dos_board", ansi ? "a" : "p");
    RunOptions options;
    options.cwd = path(ansi ? "a" : "p");
    options.args = {"/W"};
    if (ansi) options.env = {"ANSI=ENABLED"};
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The lower-case name is written, and the existing spelling gets the same content; on
    // Windows they are one file.
    const std::vector<std::string> names = kWindows
                                               ? std::vector<std::string>{"CHAIN.TXT"}
                                               : std::vector<std::string>{"CHAIN.TXT", "chain.txt"};
    EXPECT_EQ(listed(options.cwd), names);
    for (const std::string& name : names) {
      EXPECT_EQ(read_file(options.cwd / name),
                read_file(kFixtures / "dos_board/expected/chain.txt"));
    }
  }
}

TEST_F(Program, SettingsReplaceThePlaceholders) {
  copy_chain("dos_board", ".");
  const std::vector<std::string> env = {"CHAINCONV_PASSWORD=OPEN SESAME",
                                        "CHAINCONV_PHONE=+1-503-555-0100",
                                        "CHAINCONV_CITY=Portland, OR"};
  RunResult r = run({"/C"}, env);
  EXPECT_EQ(r.status, 0);
  std::string expected = read_file(kFixtures / "dos_board/expected/callinfo.bbs");
  for (auto [from, to] : {std::pair{"KTRVMQZBLHWN", "OPEN SESAME"},
                          {"555-555-0142", "+1-503-555-0100"},
                          {"SMALLTOWN, USA", "Portland, OR"}}) {
    expected.replace(expected.find(from), std::string(from).size(), to);
  }
  EXPECT_EQ(read_file(path("callinfo.bbs")), expected);
  r = run({"/D"}, {"CHAINCONV_CITY="});
  EXPECT_NE(read_file(path("dorinfo1.def")).find("\r\n \r\n\r\n1\r\n"), std::string::npos);
}

// A setting fills only a value the output has a line for and the input lacks, and only such a
// setting is read: one the run does not need cannot stop it.
TEST_F(Program, SettingsFillOnlyWhatTheInputLacks) {
  const std::vector<std::string> env = {"CHAINCONV_PASSWORD=OPEN", "CHAINCONV_PHONE=+1-503",
                                        "CHAINCONV_CITY=Portland", "CHAINCONV_BOARD=Rose BBS",
                                        "CHAINCONV_SYSOP=Rosa"};
  const std::vector<std::string> bad = {"CHAINCONV_PASSWORD=a\rb", "CHAINCONV_PHONE=a\rb",
                                        "CHAINCONV_CITY=a\rb", "CHAINCONV_BOARD=a\rb",
                                        "CHAINCONV_SYSOP=a\rb"};
  // DOOR.SYS carries city, phone and password, and no board name.
  copy_input("synchronet_remote", "door.sys", ".", "DOOR.SYS");
  ASSERT_EQ(run({"/FS", "/C"}, bad).status, 0);
  EXPECT_EQ(read_file(path("callinfo.bbs")),
            read_file(kFixtures / "synchronet_remote/expected/from-door.sys/callinfo.bbs"));
  ASSERT_EQ(run({"/FS", "/D"}, env).status, 0);
  auto dorinfo = split_dos(read_file(path("dorinfo1.def")));
  EXPECT_EQ(dorinfo.at(0), "Rose BBS");
  EXPECT_EQ(dorinfo.at(1), "Sysop McKay");
  EXPECT_EQ(dorinfo.at(8), "Anytown, QC");
  // DOOR32.SYS carries none of them.
  copy_input("synchronet_remote", "door32.sys", ".", "DOOR32.SYS");
  ASSERT_EQ(run({"/F3", "/S"}, env).status, 0);
  const auto door = split_dos(read_file(path("door.sys")));
  EXPECT_EQ(door.at(10), "Portland");
  EXPECT_EQ(door.at(11), "+1-503");
  EXPECT_EQ(door.at(12), "+1-503");
  EXPECT_EQ(door.at(13), "OPEN");
  EXPECT_EQ(door.at(34), "Rosa");
  ASSERT_EQ(run({"/F3", "/W"}, env).status, 0);
  const auto chain = split_dos(read_file(path("chain.txt")));
  EXPECT_EQ(chain.at(21), "Rose BBS");
  EXPECT_EQ(chain.at(22), "Rosa");
  // DOOR32.SYS's own layout has no line for any of them.
  EXPECT_EQ(run({"/F3", "/3"}, bad).status, 0);
  // A DOOR.SYS cut short after line 35 still carries the sysop there; one line less does not.
  const std::string whole = read_file(kFixtures / "synchronet_remote/door.sys");
  std::size_t end = 0;
  for (int line = 0; line < 35; ++line) end = whole.find("\r\n", end) + 2;
  write_file(path("DOOR.SYS"), whole.substr(0, end));
  ASSERT_EQ(run({"/FS", "/W"}, env).status, 0);
  EXPECT_EQ(split_dos(read_file(path("chain.txt"))).at(22), "Sysop McKay");
  write_file(path("DOOR.SYS"), whole.substr(0, whole.rfind("\r\n", end - 3) + 2));
  ASSERT_EQ(run({"/FS", "/W"}, env).status, 0);
  EXPECT_EQ(split_dos(read_file(path("chain.txt"))).at(22), "Rosa");
  // The first one needed that is bad ends the run, after the input is read: its caller asked
  // for ANSI, so the message comes in ANSI form.
  for (auto [kind, setting] : {std::pair{"/W", "CHAINCONV_BOARD"},
                               {"/S", "CHAINCONV_CITY"},
                               {"/C", "CHAINCONV_CITY"},
                               {"/D", "CHAINCONV_CITY"}}) {
    fs::remove(path("dorinfo1.def"));
    const RunResult r = run({"/F3", kind}, bad);
    EXPECT_EQ(r.status, 1) << kind;
    EXPECT_EQ(r.out,
              "\x1B[0;31m" + std::string(setting) + " must not contain control characters!\x1B[0m")
        << kind;
  }
  EXPECT_FALSE(fs::exists(path("dorinfo1.def")));
  EXPECT_EQ(run({"/FS", "/S", "/Inowhere"}, bad).err,
            "Can't Open '" + shown("nowhere", "door.sys") + "'!" + kErrEnd);
  // A DOOR.SYS that ends before its sysop line lacks the sysop.
  const auto lines = split_dos(read_file(kFixtures / "synchronet_remote/door.sys"));
  write_file(path("short/door.sys"),
             testing_support::join_lines({lines.begin(), lines.begin() + 34}, "\r\n"));
  ASSERT_EQ(run({"/FS", "/W", "/Ishort", "/Oshort"}, env).status, 0);
  EXPECT_EQ(split_dos(read_file(path("short/chain.txt"))).at(22), "Rosa");
  // CHAIN.TXT input: the board and sysop settings are never read, the others before the file.
  copy_chain("dos_board", ".");
  EXPECT_EQ(run({"/W"}, bad).status, 0);
  EXPECT_EQ(run({"/C", "/Inowhere"}, {"CHAINCONV_CITY=a\rb"}).err,
            "CHAINCONV_CITY must not contain control characters!" + kErrEnd);
}

// Long options are found before the switches: a bad --comm ends the run even before /H, and a
// later good one does not mend it. A long option is its exact name, alone or with "=".
TEST_F(Program, ABadCommEndsTheRunBeforeTheSwitches) {
  copy_chain("dos_board", ".");
  const std::string message = "--comm must be stdio, socket:N, serial:N or connect:PORT!";
  for (const char* bad :
       {"--comm", "--comm=", "--comm=tcp", "--comm=Stdio", "--comm=socket:", "--comm=socket:-1",
        "--comm=socket:+1", "--comm=socket:2147483648", "--comm=socket:99999999999",
        "--comm=serial:x", "--comm=socket:5 ", "--comm=stdio:1"}) {
    RunResult r = run({"/C", bad, "/H"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_EQ(r.err, message + kErrEnd) << bad;
    r = run({"/C", "--comm=stdio", bad, "--comm=socket:1"}, {"ANSI="});
    EXPECT_EQ(r.out, "\x1B[0;31m" + message + "\x1B[0m") << bad;
    r = run({"--json", bad});
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_EQ(r.err, message + kErrEnd) << bad;
  }
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{cased("CHAIN.TXT")});
  for (const char* good : {"--comm=socket:2147483647", "--comm=serial:0", "--comm=stdio", "--"}) {
    const RunResult r = run({"/C", good});
    EXPECT_EQ(r.status, 0) << good << r.err;
    EXPECT_EQ(r.out, "") << good;
    EXPECT_TRUE(fs::exists(path("callinfo.bbs"))) << good;
    fs::remove(path("callinfo.bbs"));
  }
  // Not long options, nor switches: a typo must not pass as success. The option one or two
  // letters from it, or behind one dash, is named on a second line, plain and in ANSI mode.
  for (auto [typo, hint] : {std::pair{"--Comm=tcp", "Did you mean --comm=tcp?"},
                            {"--commx=tcp", "Did you mean --comm=tcp?"},
                            {"--json=1", ""},
                            {"--explain=yes", ""},
                            {"--explian", "Did you mean --explain?"},
                            {"--verison", "Did you mean --version?"},
                            {"--frobnicate", ""},
                            {"-comm=socket:5", "Did you mean --comm=socket:5?"},
                            {"-explain", "Did you mean --explain?"},
                            {"-json", "Did you mean --json?"},
                            {"-log=x.log", "Did you mean --log=x.log?"},
                            {"-explain=1", "Did you mean --explain?"}}) {
    const std::string second = *hint != 0 ? std::string(hint) + "\r\r\n" : std::string();
    RunResult r = run({"/C", typo});
    EXPECT_EQ(r.status, 1) << typo;
    EXPECT_EQ(r.out, "Switch not found '" + std::string(typo) + "'!\r\r\n" + second) << typo;
    const std::string plain = "Switch not found '" + std::string(typo) + "'!" + kErrEnd +
                              (*hint != 0 ? hint + kErrEnd : std::string());
    r = run({"/C", typo}, {"ANSI="});
    EXPECT_EQ(r.out, "Switch not found '" + std::string(typo) + "'!\r\r\n" + second) << typo;
    EXPECT_EQ(r.err, plain) << typo;
    r = run({"/C", "--json", typo});
    EXPECT_EQ(r.out, "") << typo;
    EXPECT_EQ(r.err, plain) << typo;
  }
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{cased("CHAIN.TXT")});
}

// A layout a text file describes: written whole under the name it gives, in place of an output
// kind; refused, with nothing written, when it is no layout.
const fs::path kLayouts = kFixtures.parent_path().parent_path() / "examples" / "layouts";

TEST_F(Program, ADescribedLayoutIsWrittenWhole) {
  copy_chain("dos_board", "in");
  fs::create_directory(path("out"));
  for (auto [file, args, written, expected] :
       {std::tuple{"lord-info.txt", std::vector<std::string>{}, "info.1", "info.1"},
        {"minimal.txt", std::vector<std::string>{"/X"}, "door.inf", "door.inf-alias"}}) {
    // Copied beside the run, so the program finds it by a name of its own platform.
    fs::copy_file(kLayouts / file, path(file), fs::copy_options::overwrite_existing);
    std::vector<std::string> all = {"/Iin", "/Oout", std::string("--layout=") + file};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = run(all, {"SOURCE_DATE_EPOCH=1797897600"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(path("out") / written),
              read_file(kFixtures / "dos_board/expected" / expected));
    fs::remove(path("out") / written);
  }
  EXPECT_TRUE(fs::is_empty(path("out")));
  // --explain shows each line beside what it writes, and writes nothing.
  write_file(path("three.txt"), "{chosen_name:4}\n{password}\nfixed\n");
  const RunResult r = run({"/Iin", "/Oout", "--layout=three.txt", "--explain"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string end = kWindows ? "\r\n" : "\n";
  EXPECT_EQ(r.out, "Layout 'three.txt' writes door.txt: 3 lines" + end +
                       "  1  {chosen_name:4} john" + end + "  2  {password}      ********" + end +
                       "  3  fixed           fixed" + end);
  EXPECT_TRUE(fs::is_empty(path("out")));
}

TEST_F(Program, ABadLayoutWritesNothing) {
  copy_chain("dos_board", ".");
  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"{name}\n", {}, "Bad layout 'x.txt' line 1: unknown key 'name'!"},
      {"ok\r\n}\r\n", {}, "Bad layout 'x.txt' line 2: a lone }!"},
      {"#name door.sys\n",
       {},
       "Bad layout 'x.txt' line 1: 'DOOR.SYS' is a layout of chainconv's own!"},
      {"{ansi|Y}\n", {}, "Bad layout 'x.txt' line 1: '|' with one text!"},
      {"{node}\n", {"/D"}, "Give either --layout or an output kind, not both!"},
      {"{node}\n", {"/W", "/S"}, "Give either --layout or an output kind, not both!"},
      {std::string(64 * 1024 + 1, 'x'), {}, "Can't Open 'x.txt'!"},
      {std::string(201, '\n'), {}, "Can't Open 'x.txt'!"},
  };
  for (const Case& c : cases) {
    write_file(path("x.txt"), c.text);
    std::vector<std::string> args = c.args;
    args.push_back("--layout=x.txt");
    const RunResult r = run(args, {"ANSI="});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "\x1B[0;31m" + c.message + "\x1B[0m");
  }
  // The most a layout file may be is accepted.
  write_file(path("x.txt"), std::string(200, '\n'));
  EXPECT_EQ(run({"--layout=x.txt"}).status, 0);
  fs::remove(path("door.txt"));
  write_file(path("x.txt"), std::string(64 * 1024, 'x'));
  EXPECT_EQ(run({"--layout=x.txt"}).status, 0);
  fs::remove(path("door.txt"));
  const RunResult r = run({"--layout=missing.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open 'missing.txt'!" + kErrEnd);
  fs::remove(path("x.txt"));
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{cased("CHAIN.TXT")});
}

TEST_F(Program, ABadInputKindEndsTheRunAtOnce) {
  copy_chain("dos_board", ".");
  for (const char* bad : {"/F", "/FX", "-f1"}) {
    RunResult r = run({"/C", bad, "/H"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Input Door Type must be one of W, C, D, S, 3, B, T, P, R!" + kErrEnd);
    r = run({"/A", bad, "/C"});
    EXPECT_EQ(r.out, "\x1B[0;31mInput Door Type must be one of W, C, D, S, 3, B, T, P, R!\x1B[0m");
  }
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{cased("CHAIN.TXT")});
}

// With /FD the node names both the DORINFO file read and the one written.
TEST_F(Program, TheNodeNamesTheDorinfoFileReadAndWritten) {
  copy_input("mystic_remote", "dorinfo1.def", ".", "DORINFOA.DEF");
  RunResult r = run({"/FD", "/D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + cased("dorinfo1.def") + "'!" + kErrEnd);
  r = run({"/FD", "/D", "/N10", "/Oout/"});
  fs::create_directory(path("out"));
  r = run({"/FD", "/D", "/N10", "/Oout/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(listed(path("out")), std::vector<std::string>{cased("dorinfoA.def")});
  EXPECT_EQ(read_file(path("out") / "dorinfoA.def"),
            read_file(kFixtures / "mystic_remote/dorinfo1.def"));
}

// --dorinfo-names names the file read and the one written, as the board the door was built for
// does; --from and --to name the layouts.
TEST_F(Program, OtherBoardsNamesForTheDorinfoFile) {
  copy_input("mystic_remote", "dorinfo1.def", "in", "dorinfo0.def");
  fs::create_directory(path("out"));
  RunResult r = run({"--from=dorinfo.def", "--to=dorinfo.def", "/N10", "--dorinfo-names=quickbbs",
                     "/Iin", "/Oout"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(listed(path("out")), std::vector<std::string>{cased("dorinfo0.def")});
  EXPECT_EQ(read_file(path("out") / cased("dorinfo0.def")),
            read_file(kFixtures / "mystic_remote/dorinfo1.def"));
  fs::remove(path("out") / cased("dorinfo0.def"));
  // By OpenDoors' rule node 10 reads dorinfoA.def, which is not there.
  EXPECT_EQ(run({"/FD", "/D", "/N10", "/Iin", "/Oout"}).status, 1);
  // --explain and --json name the file by the rule too.
  r = run({"/FD", "/N10", "--dorinfo-names=quickbbs", "--json", "/Iin"});
  EXPECT_NE(r.out.find("{\"kind\":\"DORINFO0.DEF\","), std::string::npos) << r.out << r.err;
  r = run({"/FD", "/N10", "--dorinfo-names=quickbbs", "--explain", "/Iin"});
  EXPECT_TRUE(r.out.starts_with("DORINFO0.DEF '")) << r.out;
  // Synchronet's rule names node 16 in hexadecimal; ENiGMA's node 11 with a lower-case letter.
  for (auto [rule, node, name] : {std::tuple{"synchronet", "/N16", "dorinfo10.def"},
                                  {"enigma", "/N11", "dorinfoa.def"},
                                  {"one", "/N11", "dorinfo1.def"},
                                  {"opendoors", "/N11", "dorinfoB.def"}}) {
    fs::copy_file(path("in") / "dorinfo0.def", path("in") / name);
    r = run({"/FD", "/D", node, std::string("--dorinfo-names=") + rule, "/Iin", "/Oout"});
    EXPECT_EQ(r.status, 0) << rule << r.err;
    EXPECT_EQ(listed(path("out")), std::vector<std::string>{cased(name)}) << rule;
    fs::remove_all(path("out"));
    fs::create_directory(path("out"));
    fs::remove(path("in") / name);
  }
  // A name that is no layout's: the message, exit 1, nothing written.
  for (const char* bad : {"--to=door.sys.txt", "--from=DORINFO1.DEF", "--dorinfo-names=RA"}) {
    r = run({"/D", bad, "/Iin", "/Oout"});
    EXPECT_EQ(r.status, 1) << bad;
    const std::string option = std::string(bad).substr(0, std::string(bad).find('='));
    const std::string message =
        option == "--dorinfo-names"
            ? "--dorinfo-names must be opendoors, quickbbs, synchronet, enigma or one!"
            : option +
                  " must name a layout: chain.txt, callinfo.bbs, dorinfo.def, door.sys, "
                  "door32.sys, bbsdev.drp, tribbs.sys, sfdoors.dat, doorfile.sr, doordrop.ini, "
                  "exitinfo.bbs, pcboard.sys, users.sys!";
    EXPECT_EQ(r.err, message + kErrEnd) << bad;
  }
  EXPECT_TRUE(listed(path("out")).empty());
}

TEST_F(Program, ASettingWithAControlCharacterIsRefused) {
  copy_chain("wwiv5_local", ".");
  for (auto [kind, setting] : {std::pair{"/C", "CHAINCONV_PASSWORD"},
                               {"/C", "CHAINCONV_PHONE"},
                               {"/C", "CHAINCONV_CITY"},
                               {"/D", "CHAINCONV_CITY"}}) {
    // A line break, a Ctrl-Z, an escape, a tab, DEL, and the first control character.
    // UTF-8's own line breaks and controls: U+2028, U+0085, CSI, a bidirectional override.
    for (const char* bad : {"two\nlines", "end\x1A", "\x1B[31mred", "a\tb", "rub\x7F", "\x01",
                            "a\xE2\x80\xA8"
                            "b",
                            "\xC2\x85",
                            "\xC2\x9B"
                            "2J",
                            "\xE2\x80\xAE"
                            "evil"}) {
      const RunResult r = run({kind}, {std::string(setting) + "=" + bad});
      EXPECT_EQ(r.status, 1) << setting << " " << bad;
      EXPECT_EQ(r.err, std::string(setting) + " must not contain control characters!" + kErrEnd);
    }
    // Bytes above 127 and the space are not control characters.
    EXPECT_EQ(run({kind}, {std::string(setting) + "=Z\xC3\xBCrich ~"}).status, 0) << setting;
  }
  // CHAIN.TXT carries none of them, so /W does not look.
  EXPECT_EQ(run({"/W"}, {"CHAINCONV_CITY=a\rb"}).status, 0);
  const std::vector<std::string> names =
      kWindows ? std::vector<std::string>{"CALLINFO.BBS", "CHAIN.TXT", "DORINFO1.DEF"}
               : std::vector<std::string>{"CHAIN.TXT", "callinfo.bbs", "chain.txt", "dorinfo1.def"};
  EXPECT_EQ(listed(dir_.path()), names);
}

TEST_F(Program, ABadNodeEndsTheRunAtOnce) {
  copy_chain("dos_board", ".");
  for (const char* bad : {"/N0", "/N1000", "/N", "/Nx", "/N-2"}) {
    RunResult r = run({"/D", bad, "/H"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Node must be a number from 1 to 999!" + kErrEnd);
    // /A before it takes effect, as where the walk met it.
    r = run({"/A", "/D", bad});
    EXPECT_EQ(r.out, "\x1B[0;31mNode must be a number from 1 to 999!\x1B[0m") << bad;
  }
  EXPECT_EQ(listed(dir_.path()), std::vector<std::string>{"CHAIN.TXT"});
}

TEST_F(Program, TheNodeNamesTheDorinfoFileAndEverySpellingGetsIt) {
  copy_chain("dos_board", "in");
  write_file(path("out/DORINFOA.DEF"), "stale");
  if (!kWindows) write_file(path("out/dorinfoa.def"), "stale");
  ASSERT_EQ(run({"/D", "/X", "/Iin", "/Oout", "/N10"}).status, 0);
  const std::vector<std::string> names =
      kWindows ? std::vector<std::string>{"DORINFOA.DEF"}
               : std::vector<std::string>{"DORINFOA.DEF", "dorinfoA.def", "dorinfoa.def"};
  EXPECT_EQ(listed(path("out")), names);
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(path("out") / name),
              read_file(kFixtures / "dos_board/expected/dorinfo1.def-alias"))
        << name;
  }
  for (auto [node, name] : {std::pair{"/N9", "dorinfo9.def"},
                            {"/N35", "dorinfoZ.def"},
                            {"/N36", "dorinfo1.def"},
                            {"/N1", "dorinfo1.def"}}) {
    fs::remove_all(path("n"));
    fs::create_directory(path("n"));
    EXPECT_EQ(run({"/D", "/Iin", "/On", node}).status, 0);
    EXPECT_EQ(listed(path("n")), std::vector<std::string>{cased(name)}) << node;
  }
}

TEST_F(Program, DoorSysUsesTheSettingsAndTheDateOfTheRun) {
  copy_chain("dos_board", ".");
  RunResult r = run({"/S"}, {"CHAINCONV_CITY=Portland, OR", "CHAINCONV_PHONE=503-555-0100",
                             "CHAINCONV_PASSWORD=SESAME", "SOURCE_DATE_EPOCH=0"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string door = read_file(path("door.sys"));
  EXPECT_NE(door.find("\r\njohn mcdonald\r\nPortland, OR\r\n503-555-0100\r\n503-555-0100\r\n"
                      "SESAME\r\n"),
            std::string::npos);
  EXPECT_NE(door.find("\r\n999999\r\n01/01/37\r\n"), std::string::npos);  // 33 on 1970-01-01
  for (const char* setting : {"CHAINCONV_CITY", "CHAINCONV_PHONE", "CHAINCONV_PASSWORD"}) {
    r = run({"/S"}, {std::string(setting) + "=a\x1A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(setting) + " must not contain control characters!" + kErrEnd);
    // DOOR32.SYS carries none of them.
    EXPECT_EQ(run({"/3"}, {std::string(setting) + "=a\x1A"}).status, 0);
  }
  // A SOURCE_DATE_EPOCH that is not a number of seconds leaves the local date: the caller's
  // birth date is today's month and day, 33 years ago (not 1970's, as a value read as 0 gives).
  for (const char* epoch : {"yesterday", "12x", "-5", ""}) {
    SCOPED_TRACE(epoch);
    EXPECT_EQ(run({"/S"}, {std::string("SOURCE_DATE_EPOCH=") + epoch}).status, 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char birth[48];
    const int year = local.tm_year + 1900 - 33;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int day = local.tm_mon == 1 && local.tm_mday == 29 && !leap ? 28 : local.tm_mday;
    std::snprintf(birth, sizeof birth, "%02d/%02d/%02d", local.tm_mon + 1, day, year % 100);
    EXPECT_EQ(split_dos(read_file(path("door.sys"))).at(31), birth);
  }
}

#ifndef _WIN32
TEST_F(Program, AFailedWriteKeepsTheOldFile) {
  copy_chain("dos_board", ".");
  const std::string before = read_file(path("CHAIN.TXT"));
  write_file(path("callinfo.bbs"), "old callinfo\r\n");
  write_file(path("DORINFO1.DEF"), "old dorinfo\r\n");
  // The caller uses ANSI, so the message goes to standard output as a sequence.
  for (auto [kind, name] :
       {std::pair{"/W", "chain.txt"}, {"/C", "callinfo.bbs"}, {"/D", "dorinfo1.def"}}) {
    RunOptions options;
    options.args = {kind};
    options.file_size_limit = 60;  // smaller than any of the new files
    const RunResult r = run_with(options);
    EXPECT_EQ(r.status, 255) << kind;
    // Standard output is cut by the same size limit.
    EXPECT_TRUE(r.out.starts_with(std::string("\x1B[0;31mCould not write '") + name +
                                  "'!\x1B[0m\x1B[0m\r\nFile too"))
        << r.out;
    EXPECT_EQ(r.err, std::string("Could not write '") + name + "'!" + kErrEnd + "File too large" +
                         kErrEnd);
  }
  EXPECT_EQ(read_file(path("CHAIN.TXT")), before);
  EXPECT_EQ(read_file(path("callinfo.bbs")), "old callinfo\r\n");
  EXPECT_EQ(read_file(path("DORINFO1.DEF")), "old dorinfo\r\n");
  EXPECT_EQ(names_in(dir_.path()),
            (std::vector<std::string>{"CHAIN.TXT", "DORINFO1.DEF", "callinfo.bbs"}));
}

TEST_F(Program, ReplacesThroughASymlinkAndKeepsPermissions) {
  copy_chain("dos_board", "in");
  write_file(path("doors/CALLINFO.BBS"), "old");
  ::chmod(path("doors/CALLINFO.BBS").c_str(), 0640);
  fs::create_directory(path("out"));
  fs::create_symlink("../doors/CALLINFO.BBS", path("out/callinfo.bbs"));
  RunOptions options;
  options.args = {"/C", "/Iin", "/Oout"};
  options.umask = 077;
  EXPECT_EQ(run_with(options).status, 0);
  EXPECT_TRUE(fs::is_symlink(path("out/callinfo.bbs")));
  EXPECT_EQ(read_file(path("doors/CALLINFO.BBS")),
            read_file(kFixtures / "dos_board/expected/callinfo.bbs"));
  EXPECT_EQ(fs::status(path("doors/CALLINFO.BBS")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(path("doors")), std::vector<std::string>{"CALLINFO.BBS"});
  // A new file gets the usual mode under the umask.
  options.args = {"/D", "/Iin", "/Oout"};
  options.umask = 022;
  EXPECT_EQ(run_with(options).status, 0);
  EXPECT_EQ(fs::status(path("out/dorinfo1.def")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

TEST_F(Program, StandardOutputThatCannotBeWrittenIsAFailure) {
  RunOptions options;
  options.args = {"/H"};
  options.stdout_path = "/dev/full";
  EXPECT_EQ(run_with(options).status, 255);
  options.stdout_path.clear();
  options.close_stdout = true;
  EXPECT_EQ(run_with(options).status, 255);
  // Other statuses stay as they are.
  options.args = {"Q"};
  EXPECT_EQ(run_with(options).status, 1);
}

#endif  // file-size limits, links, modes and /dev/full are POSIX

}  // namespace

namespace {

// The options for DOS doors, on whole files: --dos-path maps the directory lines, --cp437 the
// texts, --max-minutes the time left; refusals end the run with nothing written.
TEST_F(Program, OptionsForDosDoors) {
  copy_chain("wwiv5_telnet", "in");
  fs::create_directory(path("out"));
  struct Case {
    std::vector<std::string> args;
    const char* written;
    std::vector<std::pair<int, std::string>> lines;  // 1-based, as written
  };
  const std::vector<Case> cases = {
      {{"/S", "--dos-path=/srv/wwiv=C:\\WWIV"},
       "door.sys",
       {{33, "C:\\WWIV\\DATA\\"}, {34, "C:\\WWIV\\GFILES\\"}}},
      // The longest prefix wins, of equal ones the last; a prefix's own "/" is ignored.
      {{"/W", "--dos-path=/srv=E:", "--dos-path=/srv/wwiv/data/=D:\\",
        "--dos-path=/srv/wwiv/data=F:\\X"},
       "chain.txt",
       {{17, "E:\\WWIV\\GFILES\\"}, {18, "F:\\X\\"}}},
      {{"/W", "--dos-path=/srv/wwi=C:\\"}, "chain.txt", {{18, "/srv/wwiv/data/"}}},
      {{"/W", "--dos-path=/=C:\\"}, "chain.txt", {{18, "C:\\SRV\\WWIV\\DATA\\"}}},
      {{"/P", "--dos-path=/srv/wwiv/data=C:\\BBS\\data"}, "sfdoors.dat", {{9, "C:\\BBS\\DATA\\"}}},
      {{"/S", "--max-minutes=10"}, "door.sys", {{18, "600"}, {19, "10"}}},
      {{"/S", "--max-minutes=46"}, "door.sys", {{18, "2700"}, {19, "45"}}},
      {{"/W", "--max-minutes=20"}, "chain.txt", {{16, "1200"}}},
      {{"/W", "--max-minutes=45"}, "chain.txt", {{16, "2700"}}},  // 2700.75 seconds
      {{"/W", "--max-minutes=46"}, "chain.txt", {{16, "  2700.750"}}},
      {{"/3", "--max-minutes=1"}, "door32.sys", {{9, "1"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"/Iin", "/Oout"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(args, {"SOURCE_DATE_EPOCH=1797897600"});
    ASSERT_EQ(r.status, 0) << c.args.back() << r.err;
    const auto lines = split_dos(read_file(path("out") / c.written));
    for (const auto& [n, text] : c.lines) {
      EXPECT_EQ(lines.at(static_cast<std::size_t>(n - 1)), text) << c.args.back() << " line " << n;
    }
    fs::remove(path("out") / c.written);
  }
  // Bad values: the message, exit 1, nothing written.
  for (auto [bad, message] :
       {std::pair{"--dos-path=srv=C:", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv=C", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv=CC:", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv=C:WWIV", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv=C:/WWIV", "--dos-path must be /prefix=D:\\path!"},
        {"--dos-path=/srv=1:", "--dos-path must be /prefix=D:\\path!"},
        {"--max-minutes=0", "--max-minutes must be a number from 1 to 32767!"},
        {"--max-minutes=32768", "--max-minutes must be a number from 1 to 32767!"},
        {"--max-minutes=+5", "--max-minutes must be a number from 1 to 32767!"},
        {"--max-minutes=", "--max-minutes must be a number from 1 to 32767!"},
        {"--max-minutes", "--max-minutes must be a number from 1 to 32767!"}}) {
    const RunResult r = run({"/Iin", "/Oout", "/S", bad, "--max-minutes=5"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.err, message + kErrEnd) << bad;
  }
  EXPECT_TRUE(fs::is_empty(path("out")));
  EXPECT_EQ(run({"/Iin", "/Oout", "/S", "--max-minutes=32767"}).status, 0);
  // A file of its own kind gets its time lines rewritten when the cap lowers them, and its
  // directory lines mapped.
  copy_input("synchronet_remote", "door.sys", "same", "DOOR.SYS");
  ASSERT_EQ(run({"/Isame", "/Oout", "/FS", "/S", "--max-minutes=5", "--dos-path=/=C:\\"}).status,
            0);
  auto door = split_dos(read_file(path("out") / "door.sys"));
  auto read = split_dos(read_file(kFixtures / "synchronet_remote/door.sys"));
  EXPECT_EQ(door.at(17), "300");
  EXPECT_EQ(door.at(18), "5");
  read[17] = "300";
  read[18] = "5";
  EXPECT_EQ(door, read);  // "../data/" is no absolute path: as read
  // SFDOORS.DAT says the minutes twice.
  copy_input("synchronet_doors", "sfdoors.dat", "same", "SFDOORS.DAT");
  ASSERT_EQ(run({"/Isame", "/Oout", "/FP", "/P", "--max-minutes=5"}).status, 0);
  const auto sf = split_dos(read_file(path("out") / "sfdoors.dat"));
  EXPECT_EQ(sf.at(6), "5");
  EXPECT_EQ(sf.at(13), "5");
  ASSERT_EQ(run({"/Isame", "/Oout", "/FS", "/S", "--max-minutes=60"}).status, 0);
  EXPECT_EQ(read_file(path("out") / "door.sys"),
            read_file(kFixtures / "synchronet_remote/door.sys"));
}

// --cp437 with --dos-path and /K, on a UTF-8 name, in a whole DORINFO file; BBSDEV.DRP stays
// UTF-8.
TEST_F(Program, Cp437WithDosPathsAndTheKit) {
  std::vector<std::string> lines = testing_support::chain_lines(
      {{2, "Zo\xC3\xAB \xE2\x82\xAC"}, {3, "Ren\xC3\xA9"}, {18, "/srv/wwiv/data/"}});
  write_file(path("in/CHAIN.TXT"), testing_support::join_lines(lines, "\r\n"));
  fs::create_directory(path("out"));
  RunResult r =
      run({"/Iin", "/Oout", "/D", "/K", "/X", "--cp437", "--dos-path=/srv/wwiv=C:\\WWIV"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(split_dos(read_file(path("out") / "dorinfo1.def")).at(6), "Zo\x89 ?");
  r = run({"/Iin", "/Oout", "/W", "/X", "--cp437", "--dos-path=/srv/wwiv=C:\\WWIV"});
  const auto chain = split_dos(read_file(path("out") / "chain.txt"));
  EXPECT_EQ(chain.at(1), "Zo\x89 ?");
  EXPECT_EQ(chain.at(2), "Ren\x82");
  EXPECT_EQ(chain.at(17), "C:\\WWIV\\DATA\\");
  r = run({"/Iin", "/Oout", "/B", "/X", "--cp437"});
  EXPECT_EQ(split_dos(read_file(path("out") / "BBSDEV.DRP")).at(3), "Zo\xC3\xAB \xE2\x82\xAC");
}

// NO_COLOR: in ANSI mode every message keeps its place and line ends, without a colour or blink
// sequence.
TEST_F(Program, NoColorWritesAnsiModeWithoutItsSequences) {
  const std::vector<std::vector<std::string>> runs = {{"/X"},
                                                      {"/N0"},
                                                      {"/FX"},
                                                      {"/C"},
                                                      {"/C", "/Inowhere"},
                                                      {"/D", "/Onowhere/"},
                                                      {"--comm=x"},
                                                      {"--max-minutes=0"},
                                                      {"--dos-path=x"},
                                                      {"--layout=none.txt"}};
  for (const auto& args : runs) {
    const RunResult coloured = run(args, {"ANSI="});
    const RunResult plain = run(args, {"ANSI=", "NO_COLOR=1"});
    std::string stripped;
    for (std::size_t i = 0; i < coloured.out.size(); ++i) {
      if (coloured.out[i] == '\x1B') {
        while (i < coloured.out.size() && coloured.out[i] != 'm') ++i;
        continue;
      }
      stripped += coloured.out[i];
    }
    EXPECT_NE(coloured.out, stripped) << args.back();  // ANSI mode coloured it
    EXPECT_EQ(plain.out, stripped) << args.back();
    EXPECT_EQ(plain.status, coloured.status);
    EXPECT_EQ(run(args, {"ANSI=", "NO_COLOR="}).out, coloured.out) << args.back();  // empty
  }
}

// /? asks for help; a missing input next to another layout's file says how to read that one.
TEST_F(Program, HelpAndHintsForTheSysop) {
  for (const char* ask : {"/?", "-?"}) {
    const RunResult r = run({"/C", ask});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, read_file(kFixtures / (kWindows ? "help-windows.out" : "help.out")));
  }
  copy_input("synchronet_remote", "door.sys", "node", "door.sys");
  RunResult r = run({"/D", "/Inode"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't Open '" + shown("node", "chain.txt") + "'!" + kErrEnd + "There is a " +
                       cased("door.sys") + ": read it with /FS." + kErrEnd);
  // Every other layout found is named, DOOR32.SYS first; the input's own kind never.
  copy_input("synchronet_remote", "door32.sys", "node", "door32.sys");
  r = run({"/D", "/Inode", "/FC"});
  EXPECT_EQ(r.err, "Can't Open '" + shown("node", "callinfo.bbs") + "'!" + kErrEnd + "There are " +
                       cased("door32.sys") + " and " + cased("door.sys") +
                       ": read one with /F3 or /FS." + kErrEnd);
  copy_chain("dos_board", "node");  // as CHAIN.TXT
  r = run({"/D", "/Inode", "/FC"}, {"ANSI="});
  const std::string three = "There are " + cased("door32.sys") + ", " + cased("door.sys") +
                            " and CHAIN.TXT: read one with /F3, /FS or /FW.";
  EXPECT_EQ(r.out, "\x1B[0;31mCan't Open '" + shown("node", "callinfo.bbs") +
                       "'!\x1B[0m\x1B[0m\r\n" + three + "\x1B[0m");
  EXPECT_EQ(r.err,
            "Can't Open '" + shown("node", "callinfo.bbs") + "'!" + kErrEnd + three + kErrEnd);
  fs::remove(path("node/CHAIN.TXT"));
  r = run({"/D", "/Inode", "/F3", "/X"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Nothing there: no hint.
  r = run({"/D", "/Iempty"});
  EXPECT_EQ(r.err, "Can't Open '" + shown("empty", "chain.txt") + "'!" + kErrEnd);
}

}  // namespace
