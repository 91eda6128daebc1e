// BBSDEV.DRP: the access level of a sysop and a co-sysop, and each connection as DOOR32.SYS
// takes it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_test.h"
#include "read_cases.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using testing_support::line_of;
using testing_support::options_for;
using testing_support::split_dos;

// BBSDEV.DRP's access level names the sysop and the co-sysop, and its connection reaches
// DOOR32.SYS by its name: winserial is a handle of type 1, serial none of DOOR32.SYS's, and a
// socket's descriptor 0 is a descriptor.
TEST(Bbsdev, AccessLevelAndConnections) {
  for (auto [changes, level] : {std::pair{std::map<int, std::string>{{13, "1"}}, "sysop"},
                                {std::map<int, std::string>{{12, "1"}}, "cosysop"},
                                {std::map<int, std::string>{}, "50"}}) {
    // Here 17 is a line of BBSDEV.DRP, the same one the Reads cases below set to "sysop" and
    // "CoSysop", so the writer's words must stay ones the reader knows.
    EXPECT_EQ(line_of(Layout::kBbsdev, 17, changes, options_for(true)), level);
  }
  struct Case {
    const char* type;
    const char* parameter;
    // Comes out as 1 for winserial, 2 for a socket and 0 for both serial and stdio, so those last
    // two look alike in DOOR32.SYS.
    const char* door32_type;
    // Follows the parameter for winserial and socket only; the 5 given with serial must come out
    // as 0.
    const char* door32_handle;
  };
  // Socket 0 guards against a descriptor of 0 being taken for a missing one: it must give 2 and 0
  // where stdio gives 0 and 0, so only the type line tells them apart.
  for (const Case& c : {Case{"winserial", "5", "1", "5"}, Case{"serial", "5", "0", "0"},
                        Case{"socket", "0", "2", "0"}, Case{"socket", "7", "2", "7"},
                        Case{"stdio", "", "0", "0"}}) {
    // Two cases have the type socket, so the parameter is in the trace as well, to tell which one
    // failed.
    SCOPED_TRACE(std::string(c.type) + " " + c.parameter);
    std::vector<std::string> drp(19, "");
    drp[0] = "1.0";
    // The type is matched by case: "Socket" would be read as stdio, as a Reads case below shows.
    drp[1] = c.type;
    drp[2] = c.parameter;
    drp[3] = "Bob";
    // The date is passed in rather than taken from the clock, so the result is the same on
    // whatever day the test runs.
    const LayoutRead read = read_layout(Layout::kBbsdev, drp, Date{2026, 12, 22}, 0);
    DropOptions o = options_for(true);
    // The call to options_for says nothing of the source, so the layout the record came from is
    // set here; it must stay the one given to read_layout.
    o.run.from = Layout::kBbsdev;
    // The record passes through derive_values, which combines it with the options, and then
    // render, which lays the values out as DOOR32.SYS. A wrong line below can therefore come from
    // the reader, the derivation or the writer.
    const std::vector<std::string> door32 =
        split_dos(render(Layout::kDoor32, derive_values(read.record, o)));
    // If the file had too few lines, at() would throw and gtest would fail the test, where []
    // would read past the end of the vector.
    EXPECT_EQ(door32.at(0), c.door32_type);
    EXPECT_EQ(door32.at(1), c.door32_handle);
  }
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed (on 2026-12-22, read at
// 00:00:00Z).
INSTANTIATE_TEST_SUITE_P(
    BbsdevDrp, Reads,
    ::testing::Values(
        Case{"socket", L::kBbsdev, {}, connection, "socket 7"},
        Case{"stdio", L::kBbsdev, {{2, "stdio"}, {3, ""}}, connection, "stdio "},
        Case{"local", L::kBbsdev, {{2, "local"}}, connection, "local  local"},
        Case{"uart", L::kBbsdev, {{2, "uart"}, {3, "/dev/ttyS0"}}, connection, "uart /dev/ttyS0"},
        Case{"type case-sensitive", L::kBbsdev, {{2, "Socket"}}, connection, "stdio "},
        Case{"unknown type", L::kBbsdev, {{2, "telnet"}}, connection, "stdio "},
        Case{"socket without a number", L::kBbsdev, {{3, "x7"}}, connection, "stdio "},
        Case{"key", L::kBbsdev, {}, user, "9 level 40 sysop 0 co-sysop 0"},
        Case{"key 32767", L::kBbsdev, {{5, "32767"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        // Capped where a layout keeps 16 bits, never wrapped.
        Case{"key 32768", L::kBbsdev, {{5, "32768"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        Case{"key 70000", L::kBbsdev, {{5, "70000"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        // Any other key: FNV-1a of its bytes, modulo 32767, plus 1 (from Python's reckoning).
        Case{"key not digits", L::kBbsdev, {{5, "u-9"}}, user, "11267 level 40 sysop 0 co-sysop 0"},
        Case{"key signed", L::kBbsdev, {{5, "+9"}}, user, "12322 level 40 sysop 0 co-sysop 0"},
        Case{"sysop", L::kBbsdev, {{17, "sysop"}}, user, "9 level 255 sysop 1 co-sysop 0"},
        Case{"cosysop", L::kBbsdev, {{17, "CoSysop"}}, user, "9 level 255 sysop 0 co-sysop 1"},
        Case{"ansi only", L::kBbsdev, {}, rip, "ansi"},
        Case{"rip turns ansi on", L::kBbsdev, {{8, "N"}, {9, "y"}}, rip, "rip ansi"},
        Case{"no ansi", L::kBbsdev, {{8, "n"}}, rip, "plain"},
        Case{"bad ansi", L::kBbsdev, {{8, "yes"}}, rip, "plain"},
        Case{"an hour left", L::kBbsdev, {}, seconds, "3600"},
        Case{"offset", L::kBbsdev, {{11, "2026-12-22T02:00:00+01:00"}}, seconds, "3600"},
        Case{"negative offset", L::kBbsdev, {{11, "2026-12-21t23:30:00-01:00"}}, seconds, "1800"},
        Case{"fraction dropped", L::kBbsdev, {{11, "2026-12-22T00:00:59.999z"}}, seconds, "59"},
        Case{"past", L::kBbsdev, {{11, "2026-12-21T23:59:59Z"}}, seconds, "0"},
        Case{"no limit", L::kBbsdev, {{11, ""}}, seconds, "32767"},
        Case{"not a time", L::kBbsdev, {{11, "tomorrow"}}, seconds, "32767"},
        Case{"no zone", L::kBbsdev, {{11, "2026-12-22T01:00:00"}}, seconds, "32767"},
        Case{"no such day", L::kBbsdev, {{11, "2026-02-29T01:00:00Z"}}, seconds, "32767"},
        Case{"leap day", L::kBbsdev, {{11, "2028-02-29T00:00:00Z"}}, seconds, "37497600"},
        Case{"hour 24", L::kBbsdev, {{11, "2026-12-22T24:00:00Z"}}, seconds, "32767"},
        Case{"names", L::kBbsdev, {{4, "Zo\xC3\xAB  "}}, names, "Zo\xC3\xAB|Zo\xC3\xAB"},
        Case{"node", L::kBbsdev, {}, node, "4"},
        Case{"screen", L::kBbsdev, {}, screen, "24 lines, 80 columns"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    BbsdevDrp, Warns,
    ::testing::Values(
        WarningCase{"bbsdev version without a major number",
                    L::kBbsdev,
                    {{1, "v1"}},
                    {{1, "1.9"}},
                    "line 1: no major version; read as version 1"},
        WarningCase{"bbsdev unknown connection",
                    L::kBbsdev,
                    {{2, "telnet"}},
                    {{2, "fossil"}},
                    "line 2: not a connection type; read as standard input and output"},
        WarningCase{"bbsdev socket without a number",
                    L::kBbsdev,
                    {{3, ""}},
                    {{3, "0"}},
                    "line 3: a socket without its descriptor; read as standard input and output"},
        WarningCase{"bbsdev logoff not RFC 3339",
                    L::kBbsdev,
                    {{11, "2026-12-22 01:00:00Z"}},
                    {{11, ""}},
                    "line 11: not an RFC 3339 time; read as no limit"},
        WarningCase{"bbsdev logoff past",
                    L::kBbsdev,
                    {{11, "2026-12-22T00:00:00Z"}},
                    {{11, "2026-12-22T00:00:01Z"}},
                    "line 11: a logoff time already past; the door ends at once"},
        WarningCase{"bbsdev yes or no",
                    L::kBbsdev,
                    {{9, "yes"}},
                    {{9, "y"}},
                    "line 9: not Y or N; read as N"},
        WarningCase{"bbsdev local display",
                    L::kBbsdev,
                    {{19, ""}},
                    {{19, "Y"}},
                    "line 19: not Y or N; read as N"},
        WarningCase{"bbsdev empty character set",
                    L::kBbsdev,
                    {{12, " "}},
                    {{12, "UTF-8"}},
                    "line 12: no character set; read as IBM437"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
