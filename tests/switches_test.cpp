// The command line: the switches walked, paths told from switches, the long options and their
// values, and the messages and statuses a failure reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "doorutil/platform.h"
#include "recording_terminal.h"

namespace converter {
namespace {

// No output switch was given.
constexpr std::optional<doorutil::Layout> kNone;

// How a command line ends, as these tests look at it: a run, the help or the version, or a
// failure.
enum class WalkEnd { kRun, kHelp, kVersion, kSwitchNotFound, kBadNode, kBadInputKind, kOther };

struct Walk {
  RunConfig options;
  WalkEnd end = WalkEnd::kRun;
  std::string argument{};  // of a switch not found
  std::string hint{};
};

Walk walk(std::vector<std::string_view> args, const SwitchRules& rules = {}) {
  const CommandLine c = parse_command_line(args, rules);
  Walk w;
  w.options = c.config;
  if (!c.failure) {
    w.end = c.config.action == Action::kHelp      ? WalkEnd::kHelp
            : c.config.action == Action::kVersion ? WalkEnd::kVersion
                                                  : WalkEnd::kRun;
    return w;
  }
  switch (c.failure->kind) {
    case doorutil::FailureKind::kSwitchNotFound:
      w.end = WalkEnd::kSwitchNotFound;
      break;
    case doorutil::FailureKind::kBadNode:
      w.end = WalkEnd::kBadNode;
      break;
    case doorutil::FailureKind::kBadInputKind:
      w.end = WalkEnd::kBadInputKind;
      break;
    default:
      w.end = WalkEnd::kOther;
      break;
  }
  w.argument = c.failure->subject;
  w.hint = c.failure->detail;
  return w;
}

// The long options of a command line: --comm's value, and the first bad one.
struct LongOptions {
  std::optional<doorutil::Connection> comm;
  std::optional<doorutil::FailureKind> bad;
  std::string bad_argument;
};
LongOptions long_options(std::span<const std::string_view> args) {
  const CommandLine c = parse_command_line(args);
  LongOptions o;
  o.comm = c.config.comm;
  if (c.failure && c.before_switches) {
    o.bad = c.failure->kind;
    o.bad_argument = c.failure->subject;
  }
  return o;
}

// One row: the arguments and the result expected of them. Rows are filled by position, so adding
// or moving a field shifts the tables below. The text fields are compared as strings, so a row
// uses "" for nothing, not a null pointer.
struct WalkCase {
  std::vector<std::string_view> args;
  WalkEnd end;
  std::optional<doorutil::Layout> out;
  const char* input;
  const char* output;
  bool alias;
  bool ansi;
  // Rows that end in kRun, kHelp or kVersion leave this "", which also checks that they report no
  // argument. Rows that end in kSwitchNotFound name the argument that stopped the walk.
  const char* argument = "";
};

void check_walks(const std::vector<WalkCase>& cases, const SwitchRules& rules);

TEST(Switches, Walk) {
  using K = doorutil::Layout;
  using E = WalkEnd;
  const std::vector<WalkCase> cases = {
      {{}, E::kRun, kNone, "", "", false, false},
      {{"/W"}, E::kRun, K::kChain, "", "", false, false},
      {{"-c"}, E::kRun, K::kCallinfo, "", "", false, false},
      {{"/Dxyz"}, E::kRun, K::kDorinfo, "", "", false, false},
      {{"/C", "/D"}, E::kRun, K::kDorinfo, "", "", false, false},  // the last kind wins
      {{"/D", "/C"}, E::kRun, K::kCallinfo, "", "", false, false},
      {{"/X", "/IC:\\WWIV"}, E::kRun, kNone, "C:\\WWIV", "", true, false},
      {{"/IC:\\WWIV", "-x"}, E::kRun, kNone, "C:\\WWIV", "", true, false},
      {{"/IC:\\WWIV\\", "/OC:\\DOORS"}, E::kRun, kNone, "C:\\WWIV", "C:\\DOORS", false, false},
      {{"/OC:\\"}, E::kRun, kNone, "", "C:", false, false},
      {{"/I"}, E::kRun, kNone, "", "", false, false},
      {{"/I\\"}, E::kRun, kNone, "", "", false, false},
      {{"-i/"}, E::kRun, kNone, "", "", false, false},
      {{"/I/home/bbs/"}, E::kRun, kNone, "/home/bbs", "", false, false},
      {{"/I/home/bbs//"}, E::kRun, kNone, "/home/bbs/", "", false, false},  // only one
      {{"/ic:\\wwiv"}, E::kRun, kNone, "c:\\wwiv", "", false, false},
      {{"/Ia", "/Ib"}, E::kRun, kNone, "b", "", false, false},  // a later one replaces
      {{"/Q", "/", "-", "/1", "//", "/C"}, E::kRun, K::kCallinfo, "", "", false, false},
      {{"/A", "/W"}, E::kRun, K::kChain, "", "", false, true},
      {{"/Axyz"}, E::kRun, kNone, "", "", false, true},
      {{"/h"}, E::kHelp, kNone, "", "", false, false},
      {{"-H"}, E::kHelp, kNone, "", "", false, false},
      {{"/C", "/Hxyz", "Q"}, E::kHelp, K::kCallinfo, "", "", false, false},
      {{"Q"}, E::kSwitchNotFound, kNone, "", "", false, false, "Q"},
      {{"/C", "Q", "/H"}, E::kSwitchNotFound, K::kCallinfo, "", "", false, false, "Q"},
      {{"Q", "/A"}, E::kSwitchNotFound, kNone, "", "", false, false, "Q"},
      {{""}, E::kSwitchNotFound, kNone, "", "", false, false, ""},
      {{"C:\\WWIV"}, E::kSwitchNotFound, kNone, "", "", false, false, "C:\\WWIV"},
      // The GNU long options, as whole arguments spelled exactly so.
      {{"--help"}, E::kHelp, kNone, "", "", false, false},
      {{"/C", "--version", "Q"}, E::kVersion, K::kCallinfo, "", "", false, false},
      {{"--version", "--help"}, E::kVersion, kNone, "", "", false, false},
      {{"Q", "--version"}, E::kSwitchNotFound, kNone, "", "", false, false, "Q"},
      // Spelled otherwise they are long options that do not exist, refused before any switch.
      {{"--Help", "--helpx", "--versions", "--", "-C"},
       E::kSwitchNotFound,
       kNone,
       "",
       "",
       false,
       false,
       "--Help"},
      {{"--", "-C"}, E::kRun, K::kCallinfo, "", "", false, false},
  };
  check_walks(cases, {});
}

// Where absolute paths begin with "/": the files that exist in this made-up root.
bool exists_here(std::string_view path) {
  // Replaces the real file system, so the results do not depend on the machine. "/X" is here to
  // collide with the switch of that name, while "/wwiv/node1" is absent, so its row must be
  // settled by spelling alone.
  return path == "/home" || path == "/doors" || path == "/X" || path == "/home/wwiv/temp";
}

// An argument is taken as a path when exists_here knows it or when a "/" follows its letter. /I
// and /O need finer treatment because their values hold slashes too: "/Inode1/temp" is a path, but
// "/Inode1/", "/I./node1/temp/" and "/I/home/wwiv/temp" stay switches.
TEST(Switches, WhereSlashBeginsAPath) {
  using K = doorutil::Layout;
  using E = WalkEnd;
  // Builds the row for an argument refused as a path: nothing is set and the argument itself is
  // reported. The view in args and the argument pointer refer to the same literal, which outlives
  // the table.
  auto path = [](const char* arg) {
    return WalkCase{{arg}, E::kSwitchNotFound, kNone, "", "", false, false, arg};
  };
  // "/O/" and "/I/" keep their "/" here, since dropping it would turn the root directory into an
  // empty value, which stands for the current directory. "/I\\" has no such meaning and still
  // becomes empty.
  const std::vector<WalkCase> cases = {
      // A path given as its own argument, after "/I " or "/O " with a space.
      path("/home/wwiv/temp"),  // exists, and holds a "/" after its letter
      path("/home"),            // exists
      path("/doors"),
      path("/X"),           // a file of that name exists: not /X
      path("/wwiv/node1"),  // a "/" after the letter
      path("/doors/lord"),
      path("/opt/doors"),
      path("/Inode1/temp"),  // a relative directory with a "/" needs "-" or "./"
      path("/H/"),           // only /I and /O drop a trailing separator
      {{"/C", "/home", "/H"}, E::kSwitchNotFound, K::kCallinfo, "", "", false, false, "/home"},
      // Switches.
      {{"/I/home/wwiv/temp", "/O./doors", "/D"},
       E::kRun,
       K::kDorinfo,
       "/home/wwiv/temp",
       "./doors",
       false,
       false},
      {{"-Inode1/temp", "-Onode1/out/"}, E::kRun, kNone, "node1/temp", "node1/out", false, false},
      {{"/Inode1/", "/Onode2\\"}, E::kRun, kNone, "node1", "node2", false, false},
      {{"/I./node1/temp/"}, E::kRun, kNone, "./node1/temp", "", false, false},
      {{"/O/", "/I/"}, E::kRun, kNone, "/", "/", false, false},  // the root directory
      {{"/I\\", "/O"}, E::kRun, kNone, "", "", false, false},    // the current directory
      {{"/W", "/x", "/a"}, E::kRun, K::kChain, "", "", true, true},
      {{"/h"}, E::kHelp, kNone, "", "", false, false},
  };
  // The first value turns on the path reading of "/" and the second supplies the lookup it asks.
  check_walks(cases, {true, &exists_here});
  // Elsewhere "/" always begins a switch.
  EXPECT_EQ(walk({"/home/wwiv/temp"}).end, E::kHelp);
  // Without the path rule this is /O in lower case, and the rest of the argument, "pt/doors",
  // becomes its value.
  EXPECT_EQ(walk({"/opt/doors"}).options.output, "pt/doors");
  EXPECT_EQ(walk({"/O/"}).options.output, "");
}

// Uses EXPECT throughout, so one bad row shows all its wrong fields and the later rows still run.
// node, node_given, kit and from are not compared here; the tests that follow check them.
void check_walks(const std::vector<WalkCase>& cases, const SwitchRules& rules) {
  for (const WalkCase& c : cases) {
    std::string name;
    for (auto a : c.args) name += std::string(a) + " ";
    // The trace lasts until the end of the loop body, so each failure below prints the arguments
    // of its row.
    SCOPED_TRACE("args: " + name);
    const Walk w = walk(c.args, rules);
    EXPECT_EQ(w.end, c.end);
    // Compares two optionals: one that holds a layout never equals kNone, so a kNone row proves
    // that no output kind was chosen.
    EXPECT_EQ(w.options.out, c.out);
    EXPECT_EQ(w.options.input, c.input);
    EXPECT_EQ(w.options.output, c.output);
    EXPECT_EQ(w.options.alias, c.alias);
    EXPECT_EQ(w.options.ansi, c.ansi);
    EXPECT_EQ(w.argument, c.argument);
  }
}

TEST(Switches, NewKindsNodeAndKit) {
  using K = doorutil::Layout;
  // Only the first element spells out std::pair. The element type is deduced from it, and the
  // other braced pairs convert to that type, so the first one must stay explicit.
  for (auto [args, kind] : {std::pair{std::vector<std::string_view>{"/S"}, K::kDoorSys},
                            {{"-s"}, K::kDoorSys},
                            {{"/3"}, K::kDoor32},
                            {{"/32"}, K::kDoor32},
                            {{"/S", "/D"}, K::kDorinfo},
                            {{"/D", "/3", "/W"}, K::kChain},
                            {{"/C", "/S"}, K::kDoorSys}}) {
    EXPECT_EQ(walk(args).options.out, kind) << args[0];
  }
  // The node: digits only, 1 to 999; a later good one replaces an earlier one.
  for (auto [arg, node] : {std::pair{"/N1", 1},
                           {"/N9", 9},
                           {"-n10", 10},
                           {"/N007", 7},
                           {"/N999", 999},
                           {"/N0000000000000035", 35}}) {
    // Leading zeros do not count against the limit: the last row has far more than three digits
    // and still gives 35. A check on the number of digits could not replace the range check.
    const Walk w = walk({arg});
    EXPECT_EQ(w.end, WalkEnd::kRun) << arg;
    EXPECT_EQ(w.options.node, node) << arg;
  }
  EXPECT_EQ(walk({}).options.node, 1);
  EXPECT_EQ(walk({"/N5", "/N6"}).options.node, 6);
  // "/N+1", "/N-1" and "/N 5" rule out a conversion that accepts signs or skips blanks, and "/N1x"
  // one that stops at the first bad character. "/N12345678901" is more than 32 bits hold, so the
  // range check must also cope with overflow.
  for (const char* bad :
       {"/N", "/N0", "/N000", "/N1000", "/N+1", "/N-1", "/N1x", "/N 5", "/N12345678901"}) {
    const Walk w = walk({"/D", bad, "/H", "Q"});
    EXPECT_EQ(w.end, WalkEnd::kBadNode) << bad;  // at once: neither /H nor Q is looked at
  }
  EXPECT_EQ(walk({"/N0", "/N5"}).end, WalkEnd::kBadNode);  // a later good one does not mend it
  // The first argument that ends the walk decides the result, so the bad node after Q or /H is not
  // examined.
  EXPECT_EQ(walk({"Q", "/N0"}).end, WalkEnd::kSwitchNotFound);
  EXPECT_EQ(walk({"/H", "/N0"}).end, WalkEnd::kHelp);
  EXPECT_TRUE(walk({"/K"}).options.kit);
  // Text after the letter is ignored for /K, as it is for /Dxyz and /Axyz.
  EXPECT_TRUE(walk({"-kxyz"}).options.kit);
  EXPECT_FALSE(walk({"/C"}).options.kit);
  // Where "/" may begin a path, these are still switches.
  const SwitchRules posix{true, &exists_here};
  // None of the three is known to exists_here or has a "/" after its first character, so the path
  // rule leaves them alone.
  EXPECT_EQ(walk({"/N12", "/3", "/K"}, posix).options.node, 12);
  EXPECT_EQ(walk({"/N12", "/3", "/K"}, posix).options.out, K::kDoor32);
}

// from and out are chosen independently, by /F and by the output switches. With no /F, from is
// kChain.
TEST(Switches, InputKind) {
  using doorutil::Layout;
  EXPECT_EQ(walk({}).options.from, Layout::kChain);
  for (auto [arg, kind] : {std::pair{"/FW", Layout::kChain},
                           {"/Fc", Layout::kCallinfo},
                           {"-FD", Layout::kDorinfo},
                           {"-fs", Layout::kDoorSys},
                           {"/F3", Layout::kDoor32},
                           {"/F32", Layout::kDoor32},  // only the character after F counts
                           {"/FSX", Layout::kDoorSys},
                           {"/Fb", Layout::kBbsdev}}) {
    // /W comes after the tested switch, so a kChain output also shows that the walk went on past
    // it.
    const Walk w = walk({arg, "/W"});
    EXPECT_EQ(w.end, WalkEnd::kRun) << arg;
    EXPECT_EQ(w.options.from, kind) << arg;
    EXPECT_EQ(w.options.out, doorutil::Layout::kChain) << arg;  // /F chooses no output kind
  }
  EXPECT_EQ(walk({"/FS", "/F3"}).options.from, Layout::kDoor32);  // the last one counts
  // A letter that is a switch on its own is not thereby an input kind: /K and /H are valid, /FK
  // and /FH are not.
  for (const char* bad : {"/F", "-F", "/FX", "/F1", "/F ", "/FK", "/FH"}) {
    const Walk w = walk({"/C", bad, "/H", "Q"});
    EXPECT_EQ(w.end, WalkEnd::kBadInputKind) << bad;  // at once: neither /H nor Q is looked at
  }
  EXPECT_EQ(walk({"/FX", "/FS"}).end, WalkEnd::kBadInputKind);  // a later good one does not mend it
  EXPECT_EQ(walk({"Q", "/FX"}).end, WalkEnd::kSwitchNotFound);
  EXPECT_EQ(walk({"/H", "/FX"}).end, WalkEnd::kHelp);
  // node alone cannot tell these two cases apart, because it is 1 both for /N1 and when no /N was
  // given.
  EXPECT_TRUE(walk({"/N1"}).options.node_given);
  EXPECT_FALSE(walk({"/C"}).options.node_given);
}

// --from and --to name every layout by its file name, in any case, and take their place among
// the switches: of a name and a letter, the last on the command line counts.
TEST(LongOptions, LayoutsByName) {
  using doorutil::Layout;
  for (Layout layout : doorutil::kLayouts) {
    const std::string name(doorutil::layout_facts(layout).name);
    const std::string to = "--to=" + name;
    const std::string from = "--from=" + doorutil::allcaps(name);
    const Walk w = walk({from, to});
    EXPECT_EQ(w.end, WalkEnd::kRun) << name;
    EXPECT_EQ(w.options.from, layout) << name;
    EXPECT_EQ(w.options.out, layout) << name;
  }
  EXPECT_EQ(walk({"--to=dorinfo.def"}).options.out, Layout::kDorinfo);
  EXPECT_EQ(walk({"--to=bbsdev.drp"}).options.out, Layout::kBbsdev);
  EXPECT_EQ(walk({"/S", "--to=door32.sys"}).options.out, Layout::kDoor32);
  EXPECT_EQ(walk({"--to=door32.sys", "/S"}).options.out, Layout::kDoorSys);
  EXPECT_EQ(walk({"/FS", "--from=Chain.Txt", "/W"}).options.from, Layout::kChain);
  EXPECT_EQ(walk({"--from=chain.txt", "/FS", "/W"}).options.from, Layout::kDoorSys);
  // A name, not a file: no node digit, no path, nothing around it.
  for (std::string_view bad : {"--to=dorinfo1.def", "--to=", "--to", "--to=door.sys ",
                               "--to=./door.sys", "--to=chain", "--to=DOOR.SYS.bak"}) {
    const CommandLine c = parse_command_line(std::vector<std::string_view>{"/C", bad});
    ASSERT_TRUE(c.failure) << bad;
    EXPECT_EQ(c.failure->kind, doorutil::FailureKind::kBadLayoutName) << bad;
    EXPECT_EQ(c.failure->subject, "--to") << bad;
    EXPECT_TRUE(c.before_switches) << bad;
  }
  const CommandLine from = parse_command_line(std::vector<std::string_view>{"--from=foo.bar"});
  ASSERT_TRUE(from.failure);
  EXPECT_EQ(from.failure->subject, "--from");
  EXPECT_EQ(converter::message_of(*from.failure).text,
            "--from must name a layout: chain.txt, callinfo.bbs, dorinfo.def, door.sys, "
            "door32.sys, bbsdev.drp, tribbs.sys, sfdoors.dat, doorfile.sr, doordrop.ini, "
            "exitinfo.bbs, pcboard.sys, users.sys!");
  // Behind one dash it is no long option, as for every other.
  EXPECT_EQ(walk({"-to=door.sys"}).end, WalkEnd::kSwitchNotFound);
  // --to is an output kind: beside --layout the run is refused.
  const CommandLine both =
      parse_command_line(std::vector<std::string_view>{"--layout=x", "--to=door.sys"});
  ASSERT_TRUE(both.failure);
  EXPECT_EQ(both.failure->kind, doorutil::FailureKind::kBothLayouts);
}

TEST(LongOptions, DorinfoNames) {
  using doorutil::DorinfoNames;
  EXPECT_EQ(walk({"/D"}).options.dorinfo_names, DorinfoNames::kOpenDoors);
  for (auto [arg, rule] : {std::pair{"--dorinfo-names=opendoors", DorinfoNames::kOpenDoors},
                           {"--dorinfo-names=quickbbs", DorinfoNames::kQuickBbs},
                           {"--dorinfo-names=synchronet", DorinfoNames::kSynchronet},
                           {"--dorinfo-names=enigma", DorinfoNames::kEnigma},
                           {"--dorinfo-names=one", DorinfoNames::kOne}}) {
    EXPECT_EQ(walk({"/D", arg}).options.dorinfo_names, rule) << arg;
  }
  for (std::string_view bad : {"--dorinfo-names=", "--dorinfo-names", "--dorinfo-names=QuickBBS",
                               "--dorinfo-names=wwiv"}) {
    const std::vector<std::string_view> args = {"/D", bad};
    EXPECT_EQ(long_options(args).bad, doorutil::FailureKind::kBadDorinfoNames) << bad;
  }
}

// --comm's values, as BBSDEV.DRP and DOOR32.SYS carry them; the last good one wins.
TEST(LongOptions, CommValues) {
#ifdef _WIN32
  const std::string serial = "winserial";
#else
  const std::string serial = "serial";
#endif
  struct Case {
    std::string_view arg;
    std::string type, parameter, door32_type, door32_handle;
  };
  for (const Case& c :
       {Case{"--comm=stdio", "stdio", "", "0", "0"},
        Case{"--comm=socket:0", "socket", "0", "2", "0"},
        // Written as numbers are: without leading zeros.
        Case{"--comm=socket:007", "socket", "7", "2", "7"},
        Case{"--comm=serial:2147483647", serial, "2147483647", "1", "2147483647"}}) {
    const std::vector<std::string_view> args = {"/B", c.arg};
    const LongOptions o = long_options(args);
    ASSERT_TRUE(o.comm) << c.arg;
    EXPECT_FALSE(o.bad);
    EXPECT_EQ(o.comm->type, c.type) << c.arg;
    EXPECT_EQ(o.comm->parameter, c.parameter) << c.arg;
    EXPECT_EQ(o.comm->door32_type, c.door32_type) << c.arg;
    EXPECT_EQ(o.comm->door32_handle, c.door32_handle) << c.arg;
  }
  std::vector<std::string_view> args = {"--comm=socket:1", "--comm=stdio"};
  EXPECT_EQ(long_options(args).comm->type, "stdio");
  args = {"--json", "--comm=socket:x", "--comm=stdio", "--explain"};
  const LongOptions bad = long_options(args);
  EXPECT_EQ(bad.bad, doorutil::FailureKind::kBadComm);
  // A long option is its exact name: anything else that starts with "--" is no switch, and
  // neither is a long option's name behind one dash. "--" alone is still nothing.
  for (std::string_view arg : {"--json=1", "--explain=1", "--COMM=x", "--explian", "--commx=1",
                               "--cp437=yes", "-comm=socket:5", "-explain", "-json", "-log=x",
                               "-cp437", "-max-minutes=5", "-layout=x", "-version"}) {
    args = {"--", "/D", arg, "--comm=bad"};
    const LongOptions o = long_options(args);
    EXPECT_EQ(o.bad, doorutil::FailureKind::kSwitchNotFound) << arg;
    EXPECT_EQ(o.bad_argument, arg);
  }
  for (std::string_view arg : {"--", "-C", "-help", "-h", "/comm=x"}) {
    args = {arg};
    EXPECT_FALSE(long_options(args).bad) << arg;
  }
}

TEST(Switches, LongArgumentsAreKeptWhole) {
  // Longer than the classic Windows limit of 260 characters, so a path buffer of that size would
  // cut it.
  const std::string dir(300, 'd');
  const std::string arg = "/I" + dir + "/";
  EXPECT_EQ(walk({arg}).options.input, dir);
}

using doorutil::Failure;
using doorutil::FailureKind;
using testing_support::RecordingTerminal;
using testing_support::ScreenWrite;

const std::string kLineEnd(doorutil::platform::text_line_end());

// One failure and what report must do with it in each mode. The text appears twice because colour
// is an attribute on the screen but an escape sequence in the ANSI bytes.
struct ReportCase {
  Failure failure;
  // The value report returns: 255 for kWriteFailed and 1 in the other rows.
  int status;
  const char* screen;  // the message on the screen outside ANSI mode ("" for none)
  // Adds the 5 in "\x1B[0;5;31m" and sets the last field of ScreenAttr, so both modes must agree
  // on it.
  bool blink;
  const char* ansi_out;  // standard output in ANSI mode
};

TEST(Report, MessageColourAndStatus) {
  const std::vector<ReportCase> cases = {
      {{FailureKind::kMissingKind, ""},
       1,
       "Output Door Type not specified!",
       true,
       "\x1B[0;5;31mOutput Door Type not specified!\x1B[0m"},
      {{FailureKind::kBadNode, ""},
       1,
       "Node must be a number from 1 to 999!",
       false,
       "\x1B[0;31mNode must be a number from 1 to 999!\x1B[0m"},
      {{FailureKind::kCantOpen, "in/chain.txt"},
       1,
       "Can't Open 'in/chain.txt'!",
       false,
       "\x1B[0;31mCan't Open 'in/chain.txt'!\x1B[0m"},
      {{FailureKind::kCouldNotOpen, "out/100%.bbs"},
       1,
       "Could not open 'out/100%.bbs'!",
       true,
       "\x1B[0;5;31mCould not open 'out/100%.bbs'!\x1B[0m"},
      {{FailureKind::kTooFewLines, "chain.txt", 12, "CHAIN.TXT"},
       1,
       "Not a CHAIN.TXT: 'chain.txt' has only 12 lines!",
       false,
       "\x1B[0;31mNot a CHAIN.TXT: 'chain.txt' has only 12 lines!\x1B[0m"},
      {{FailureKind::kTooFewLines, "chain.txt", 1, "CHAIN.TXT"},
       1,
       "Not a CHAIN.TXT: 'chain.txt' has only 1 line!",
       false,
       "\x1B[0;31mNot a CHAIN.TXT: 'chain.txt' has only 1 line!\x1B[0m"},
      {{FailureKind::kTooFewLines, "node1/DORINFOA.DEF", 11, "DORINFOA.DEF"},
       1,
       "Not a DORINFOA.DEF: 'node1/DORINFOA.DEF' has only 11 lines!",
       false,
       "\x1B[0;31mNot a DORINFOA.DEF: 'node1/DORINFOA.DEF' has only 11 lines!\x1B[0m"},
      {{FailureKind::kUtf16, "door32.sys", 0, "DOOR32.SYS"},
       1,
       "Not a DOOR32.SYS: 'door32.sys' is UTF-16 text!",
       false,
       "\x1B[0;31mNot a DOOR32.SYS: 'door32.sys' is UTF-16 text!\x1B[0m"},
      {{FailureKind::kBadInputKind, ""},
       1,
       "Input Door Type must be one of W, C, D, S, 3, B, T, P, R!",
       false,
       "\x1B[0;31mInput Door Type must be one of W, C, D, S, 3, B, T, P, R!\x1B[0m"},
      {{FailureKind::kUtf16, "in/CHAIN.TXT", 0, "CHAIN.TXT"},
       1,
       "Not a CHAIN.TXT: 'in/CHAIN.TXT' is UTF-16 text!",
       false,
       "\x1B[0;31mNot a CHAIN.TXT: 'in/CHAIN.TXT' is UTF-16 text!\x1B[0m"},
      {{FailureKind::kBadSetting, "CHAINCONV_PHONE"},
       1,
       "CHAINCONV_PHONE must not contain control characters!",
       false,
       "\x1B[0;31mCHAINCONV_PHONE must not contain control characters!\x1B[0m"},
      {{FailureKind::kWriteFailed, "out/chain.txt"},
       255,
       "Could not write 'out/chain.txt'!",
       false,
       "\x1B[0;31mCould not write 'out/chain.txt'!\x1B[0m"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.screen);
    RecordingTerminal plain_terminal;
    doorutil::Console plain(plain_terminal, false);
    EXPECT_EQ(report(c.failure, plain), c.status);
    EXPECT_EQ(plain_terminal.stdout_bytes, "");
    if (*c.screen) {
      EXPECT_EQ(plain_terminal.screen,
                (std::vector<ScreenWrite>{{doorutil::ScreenAttr{4, 0, c.blink}, c.screen}}));
    } else {
      EXPECT_TRUE(plain_terminal.screen.empty());
    }
    // In ANSI mode the caller's screen gets it on standard output, and standard error plain.
    RecordingTerminal ansi_terminal;
    doorutil::Console ansi(ansi_terminal, true);
    EXPECT_EQ(report(c.failure, ansi), c.status);
    EXPECT_EQ(ansi_terminal.stdout_bytes, c.ansi_out);
    EXPECT_EQ(ansi_terminal.screen,
              (std::vector<ScreenWrite>{
                  {doorutil::ScreenAttr{}, message_of(c.failure).text + kLineEnd}}));
  }
}

TEST(Report, SwitchNotFoundIsPlainOnStandardOutputInEitherMode) {
  for (bool ansi_mode : {false, true}) {
    RecordingTerminal t;
    doorutil::Console console(t, ansi_mode);
    EXPECT_EQ(report({FailureKind::kSwitchNotFound, "Q"}, console), 1);
    EXPECT_EQ(t.stdout_bytes, "Switch not found 'Q'!\r\r\n");
    // And in ANSI mode on standard error too.
    if (ansi_mode) {
      EXPECT_EQ(
          t.screen,
          (std::vector<ScreenWrite>{{doorutil::ScreenAttr{}, "Switch not found 'Q'!" + kLineEnd}}));
    } else {
      EXPECT_TRUE(t.screen.empty());
    }
  }
}

// After a file that could not be opened or written, the system's reason on a plain line of its
// own, plain and in ANSI mode; none for a file that does not exist.
TEST(Report, TheSystemsReasonFollowsOnALineOfItsOwn) {
  struct Case {
    doorutil::Failure failure;
    const char* first;
    const char* second;
  };
  const auto with = [](FailureKind kind, const char* subject, const char* reason, bool missing) {
    doorutil::Failure f{kind, subject};
    f.reason = reason;
    f.missing = missing;
    return f;
  };
  for (const Case& c : std::vector<Case>{
           {with(FailureKind::kCouldNotOpen, "out/door.sys", "Permission denied", false),
            "Could not open 'out/door.sys'!", "Permission denied"},
           {with(FailureKind::kCouldNotOpen, "ro/door.sys", "Read-only file system", false),
            "Could not open 'ro/door.sys'!", "Read-only file system"},
           {with(FailureKind::kWriteFailed, "full/door.sys", "No space left on device", false),
            "Could not write 'full/door.sys'!", "No space left on device"},
           {with(FailureKind::kCantOpen, "in/chain.txt", "Permission denied", false),
            "Can't Open 'in/chain.txt'!", "Permission denied"},
           {with(FailureKind::kCantOpen, "in/chain.txt", "No such file or directory", true),
            "Can't Open 'in/chain.txt'!", ""}}) {
    SCOPED_TRACE(c.first);
    const std::string second = *c.second != 0 ? kLineEnd + c.second : std::string();
    RecordingTerminal plain_terminal;
    doorutil::Console plain(plain_terminal, false);
    report(c.failure, plain);
    std::string shown;
    for (const ScreenWrite& w : plain_terminal.screen) shown += w.text;
    EXPECT_EQ(shown, c.first + second);
    RecordingTerminal ansi_terminal;
    doorutil::Console ansi(ansi_terminal, true);
    report(c.failure, ansi);
    const std::string ansi_second =
        *c.second != 0 ? "\x1B[0m\r\n" + std::string(c.second) + "\x1B[0m" : std::string();
    EXPECT_NE(ansi_terminal.stdout_bytes.find(c.first), std::string::npos);
    EXPECT_TRUE(ansi_terminal.stdout_bytes.ends_with(*c.second != 0 ? ansi_second : "\x1B[0m"))
        << testing::PrintToString(ansi_terminal.stdout_bytes);
    ASSERT_EQ(ansi_terminal.screen.size(), 1u);
    EXPECT_EQ(ansi_terminal.screen[0].text,
              c.first + kLineEnd + (*c.second != 0 ? c.second + kLineEnd : std::string()));
  }
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

// --dos-path: a prefix from the root, its trailing slashes dropped, and a drive letter A to Z with
// a colon, then nothing or a backslash path: no "/" in it.
TEST(LongOptions, DosPathValues) {
  struct Case {
    const char* value;
    bool ok;
    const char* prefix;
    const char* dos;
  };
  for (const Case& c :
       {Case{"/srv/wwiv=C:\\WWIV", true, "/srv/wwiv", "C:\\WWIV"},
        Case{"/srv/wwiv//=C:", true, "/srv/wwiv", "C:"}, Case{"/=D:\\", true, "/", "D:\\"},
        Case{"/a=Z:", true, "/a", "Z:"}, Case{"/a=z:", true, "/a", "z:"},
        Case{"/a=A:", true, "/a", "A:"}, Case{"/a=[:", false, "", ""}, Case{"/a=@:", false, "", ""},
        Case{"/a=C:/WWIV", false, "", ""}, Case{"/a=C:\\W/X", false, "", ""},
        Case{"/a=C", false, "", ""}, Case{"/a=CC:", false, "", ""}, Case{"a=C:", false, "", ""},
        Case{"/a", false, "", ""}}) {
    SCOPED_TRACE(c.value);
    const std::optional<doorutil::DosPath> d = dos_path_value(c.value);
    ASSERT_EQ(d.has_value(), c.ok);
    if (d) {
      EXPECT_EQ(d->prefix, c.prefix);
      EXPECT_EQ(d->dos, c.dos);
    }
  }
}

}  // namespace
}  // namespace converter
