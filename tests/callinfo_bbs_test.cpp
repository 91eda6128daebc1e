// CALLINFO.BBS written from CHAIN.TXT: whole files, its mode, name and minutes, and the
// connection lines it shares with DORINFO1.DEF, each session written out by hand for both.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout_test.h"
#include "read_cases.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using testing_support::lines_of;
using testing_support::options_for;
using testing_support::sample_record;
using testing_support::split_dos;

std::string callinfo_of(const Record& r, bool ansi, bool alias = true) {
  return testing_support::written_as(Layout::kCallinfo, r, ansi, alias);
}

// The connection lines of CHAIN.TXT and what both writers make of them.
struct ConnectionCase {
  // Becomes the end of the gtest name, so it must be unique in the list and hold no spaces or
  // punctuation.
  const char* name;
  const char* connect_speed;  // line 20
  // Copied after "COM" without a check that it is a number, so "kb" gives "COMkb". An exact "KB"
  // makes the session local.
  const char* com_port;       // line 21
  const char* port_speed;     // line 31
  // CALLINFO.BBS
  int baudcode;       // line 2
  const char* where;  // line 28
  const char* port;   // line 29
  // The speed as a number, which also decides baudcode: 300 gives 1, 1200 gives 2, 9600 gives 3
  // and 19200 gives 4, while 2400 and the unlisted speeds give 0. A local session gets 9600,
  // whatever the speed lines say.
  const char* speed;  // line 31
  // DORINFO1.DEF
  const char* dor_port;  // line 4
  const char* dor_baud;  // line 5
};

// gtest finds this by the argument's type, so it must stay in the namespace of ConnectionCase.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const ConnectionCase& c, std::ostream* os) {
  *os << c.name;
}

// Needs no members; it only ties the parameter type to the tests and the list below.
class Connection : public ::testing::TestWithParam<ConnectionCase> {};

// Both files are written from the same three changed lines, so a change to the speed or local
// rules in just one writer shows up here.
TEST_P(Connection, BothWritersAgreeOnTheSession) {
  const ConnectionCase& c = GetParam();
  // Only these lines differ from the sample, so the results depend on nothing else that varies
  // between cases.
  const std::map<int, std::string> changes = {
      {20, c.connect_speed}, {21, c.com_port}, {31, c.port_speed}};
  const auto callinfo = lines_of(Layout::kCallinfo, changes, options_for(true));
  ASSERT_EQ(callinfo.size(), 31u);
  EXPECT_EQ(callinfo[1], std::to_string(c.baudcode));
  EXPECT_EQ(callinfo[27], c.where);
  EXPECT_EQ(callinfo[28], c.port);
  EXPECT_EQ(callinfo[30], c.speed);
  const auto dorinfo = lines_of(Layout::kDorinfo, changes, options_for(true));
  ASSERT_EQ(dorinfo.size(), 12u);
  EXPECT_EQ(dorinfo[3], c.dor_port);
  EXPECT_EQ(dorinfo[4], c.dor_baud);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Connection,
    ::testing::Values(ConnectionCase{"s300", "300", "1", "300", 1, "REMOTE", "COM1", "300", "COM1",
                                     "300 BAUD,N,8,1"},
                      ConnectionCase{"s1200", "1200", "2", "1200", 2, "REMOTE", "COM2", "1200",
                                     "COM2", "1200 BAUD,N,8,1"},
                      ConnectionCase{"s2400", "2400", "2", "2400", 0, "REMOTE", "COM2", "2400",
                                     "COM2", "2400 BAUD,N,8,1"},
                      ConnectionCase{"s9600", "9600", "1", "9600", 3, "REMOTE", "COM1", "9600",
                                     "COM1", "9600 BAUD,N,8,1"},
                      ConnectionCase{"s19200", "19200", "4", "19200", 4, "REMOTE", "COM4", "19200",
                                     "COM4", "19200 BAUD,N,8,1"},
                      ConnectionCase{"unlisted600", "600", "1", "600", 0, "REMOTE", "COM1", "600",
                                     "COM1", "600 BAUD,N,8,1"},
                      ConnectionCase{"leadingZero", "2400", "1", "02400", 0, "REMOTE", "COM1",
                                     "2400", "COM1", "02400 BAUD,N,8,1"},
                      ConnectionCase{"above16bits", "38400", "1", "38400", 0, "REMOTE", "COM1",
                                     "38400", "COM1", "38400 BAUD,N,8,1"},
                      ConnectionCase{"s115200", "115200", "3", "115200", 0, "REMOTE", "COM3",
                                     "115200", "COM3", "115200 BAUD,N,8,1"},
                      // Without a speed on line 31 the connect speed of line 20 stands in,
                      // else 38400: door kits take a speed of 0 for a local session.
                      ConnectionCase{"noSpeed", "", "1", "", 0, "REMOTE", "COM1", "38400", "COM1",
                                     "38400 BAUD,N,8,1"},
                      ConnectionCase{"line31Zero", "9600", "1", "0", 3, "REMOTE", "COM1", "9600",
                                     "COM1", "9600 BAUD,N,8,1"},
                      ConnectionCase{"line31Negative", " 2400", "2", "-5", 0, "REMOTE", "COM2",
                                     "2400", "COM2", "2400 BAUD,N,8,1"},
                      ConnectionCase{"line31Junk", "19200", "1", "fast", 4, "REMOTE", "COM1",
                                     "19200", "COM1", "19200 BAUD,N,8,1"},
                      // The local marker on the com port line, as DOS-era boards write it.
                      ConnectionCase{"kbOnLine21", "2400", "KB", "2400", 3, "LOCAL", "COM0", "9600",
                                     "COM0", "9600 BAUD,N,8,1"},
                      // ... and on the baud line with a port number, as current boards write it.
                      ConnectionCase{"kbOnLine20", "KB", "1", "38400", 3, "LOCAL", "COM0", "9600",
                                     "COM0", "9600 BAUD,N,8,1"},
                      // Lower case is not the marker.
                      ConnectionCase{"lowerKb", "kb", "kb", "2400", 0, "REMOTE", "COMkb", "2400",
                                     "COMkb", "2400 BAUD,N,8,1"},
                      ConnectionCase{"kbWithSpace", "KB ", "KB ", "1200", 2, "REMOTE", "COMKB ",
                                     "1200", "COMKB ", "1200 BAUD,N,8,1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Callinfo, ModeFromAnsiAndMinutesFromSeconds) {
  // Minutes are cut toward zero, not rounded: 150.5 / 60 is 2.5 and gives 2, and -90 / 60 is -1.5
  // and gives -1, where rounding down would give -2. Leading spaces are skipped, and an empty line
  // counts as 0.
  for (auto [seconds, minutes] :
       {std::pair{"150.5", "2"}, {"59", "0"}, {"-90", "-1"}, {"", "0"}, {"    3540.50", "59"}}) {
    const Record r = sample_record({{16, seconds}});
    const auto mono = split_dos(callinfo_of(r, false));
    const auto color = split_dos(callinfo_of(r, true));
    EXPECT_EQ(mono[4], minutes) << seconds;
    EXPECT_EQ(mono[5], "MONO");
    EXPECT_EQ(color[5], "COLOR");
  }
}

TEST(Callinfo, NameIsProperCasedAndPaddedWithoutAlias) {
  const Record real = sample_record({{2, "DARK KNIGHT"}, {3, "john mcdonald"}});
  // The 13 characters of the name and 27 spaces make a field of 40. The D after "Mc" is raised as
  // well.
  EXPECT_EQ(split_dos(callinfo_of(real, false, false))[0], "John McDonald" + std::string(27, ' '));
  // With the alias no spaces are added, so the line ends right after the name.
  EXPECT_EQ(split_dos(callinfo_of(real, false))[0], "Dark Knight");
}

TEST(Callinfo, WholeFile) {
  const Record r = sample_record({{1, "042"}, {11, "255"}, {14, "1"}});
  // A copy, because r itself must stay without a password and phone for the placeholder checks at
  // the end.
  Record set = r;
  set.password = "SECRET";
  set.phone = "+1 555 0100";
  // Compared as one string, so the CR LF after each line, the last included, and the spaces that
  // pad the name to 40 count too.
  std::string expected =
      "Robert Smith                            \r\n"
      "0\r\nSMALLTOWN, USA\r\n255\r\n59\r\nCOLOR\r\nSECRET\r\n42\r\n"
      "0\r\n0\r\n0\r\nABCDE\r\n0\r\n0\r\n0\r\n0\r\n"
      "+1 555 0100\r\n09/26/93 00:01\r\nNOVICE\r\nZ\r\n09/26/93\r\n1\r\n80\r\n"
      "1\r\n12\r\n34\r\nN81\r\nREMOTE\r\nCOM1\r\n33\r\n"
      "2400\r\n";
  EXPECT_EQ(callinfo_of(set, true, false), expected);
  // Default placeholders.
  const auto lines = split_dos(callinfo_of(r, true, false));
  EXPECT_EQ(lines[6], "KTRVMQZBLHWN");
  EXPECT_EQ(lines[16], "555-555-0142");
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed (ages on 2026-12-22).
INSTANTIATE_TEST_SUITE_P(
    CallinfoBbs, Reads,
    ::testing::Values(
        Case{"callinfo LOCAL", L::kCallinfo, {{28, "LOCAL"}}, local, "local"},
        Case{"callinfo local", L::kCallinfo, {{28, "local"}}, local, "local"},
        Case{"callinfo REMOTE COM3", L::kCallinfo, {{29, "COM3"}}, local, "remote COM3"},
        Case{"callinfo port only", L::kCallinfo, {{31, "0"}}, speeds, "38400/38400"},
        Case{"callinfo one name", L::kCallinfo, {{1, "ANN LEE   "}}, names, "ANN LEE|ANN LEE"},
        Case{"callinfo color", L::kCallinfo, {{6, "color"}}, ansi, "ansi"},
        Case{"callinfo MONO", L::kCallinfo, {{6, "MONO"}}, ansi, "plain"},
        Case{"callinfo minutes", L::kCallinfo, {{5, " 7 min"}}, seconds, "420"},
        Case{"callinfo age", L::kCallinfo, {{30, " 41 "}}, age, "41"},
        Case{"callinfo empty age", L::kCallinfo, {{30, ""}}, age, ""},
        // Boards write the birth date on CALLINFO.BBS line 30.
        Case{"callinfo birth date", L::kCallinfo, {{30, "03/14/60"}}, age, "66"},
        Case{"callinfo birth date, four digits", L::kCallinfo, {{30, "03/14/1960 "}}, age, "66"},
        Case{"callinfo birth date, three digits", L::kCallinfo, {{30, "12/23/085"}}, age, "40"},
        Case{"callinfo no date", L::kCallinfo, {{30, "01/01/00"}}, age, ""},
        Case{"callinfo no such date", L::kCallinfo, {{30, "13/45/99"}}, age, ""},
        Case{"callinfo not a date", L::kCallinfo, {{30, "3/14/60"}}, age, "3"},
        Case{"callinfo parity", L::kCallinfo, {}, parity, "E71"},
        // CALLINFO.BBS line 23: screen lines as boards write them, columns from 80 up.
        Case{"callinfo 25 lines", L::kCallinfo, {{23, "25"}}, screen, "25 lines, 80 columns"},
        Case{"callinfo 1 line", L::kCallinfo, {{23, "1"}}, screen, "1 lines, 80 columns"},
        Case{"callinfo 79 lines", L::kCallinfo, {{23, "79"}}, screen, "79 lines, 80 columns"},
        Case{"callinfo 80 columns", L::kCallinfo, {{23, "80"}}, screen, " lines, 80 columns"},
        Case{"callinfo 132 columns", L::kCallinfo, {}, screen, " lines, 132 columns"},
        Case{"callinfo 0", L::kCallinfo, {{23, "0"}}, screen, " lines, 80 columns"},
        Case{"callinfo empty", L::kCallinfo, {{23, ""}}, screen, " lines, 80 columns"},
        Case{"callinfo negative", L::kCallinfo, {{23, "-25"}}, screen, " lines, 80 columns"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    CallinfoBbs, Warns,
    ::testing::Values(WarningCase{"callinfo name over 35",
                                  L::kCallinfo,
                                  {{1, n(36)}},
                                  {{1, n(35)}},
                                  "line 1: 36 bytes; OpenDoors keeps 35 of the user's name"},
                      WarningCase{"callinfo com port 10",
                                  L::kCallinfo,
                                  {{29, "COM10"}},
                                  {{29, "COM3"}},
                                  "line 29: COM port 10; OpenDoors reads one digit"},
                      WarningCase{"callinfo date of birth is no number",
                                  L::kCallinfo,
                                  {{30, "03/14/6O"}},
                                  {{30, "03/14/60"}},
                                  "line 30: not a number"},
                      WarningCase{"callinfo age is a number",
                                  L::kCallinfo,
                                  {{30, "66 years"}},
                                  {{30, "03/14/1960 "}},
                                  "line 30: not a number"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
