// DOOR.SYS: the 52 lines written from the sample record, its speeds, the birth date from an age,
// and its numbers and limits.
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
using testing_support::lines_of;
using testing_support::options_for;
using testing_support::sample_record;
using testing_support::split_dos;

// Checks DOOR.SYS in both directions. The tests here change lines of a sample input record, pass
// it through derive_values and render, and compare the text that comes out. The two tables at the
// end go the other way: they change lines of a DOOR.SYS sample and give the suites Reads and Warns
// the answer to expect. Lines in a table or a line_of call count from 1, but the vectors from
// lines_of and split_dos count from 0, so line n is element n - 1. The directions meet in the date
// 01/01/00, written for an age that cannot be used and read back as no age.
TEST(DoorSys, WholeFile) {
  const Record r = sample_record({});
  const std::string expected =
      "COM1:\r\n2400\r\n8\r\n3\r\n2400\r\nY\r\nN\r\nN\r\nN\r\n"
      "Robert Smith\r\nSMALLTOWN, USA\r\n555-555-0142\r\n555-555-0142\r\nKTRVMQZBLHWN\r\n"
      "50\r\n1\r\n09/26/93\r\n3540\r\n59\r\nNG\r\n25\r\nN\r\n1\r\n1\r\n12/31/99\r\n7\r\nZ\r\n"
      "12\r\n34\r\n0\r\n999999\r\n12/22/93\r\nDATA\r\nGF\r\nJane\r\nBob\r\n00:00\r\n"
      "Y\r\nN\r\nN\r\n7\r\n0\r\n09/26/93\r\n09:12\r\n00:00\r\n99\r\n0\r\n1024\r\n4096\r\n"
      "\r\n0\r\n0\r\n";
  EXPECT_EQ(render(Layout::kDoorSys, derive_values(r, options_for(false, false, false, 3))),
            expected);
  // /K changes nothing here.
  EXPECT_EQ(render(Layout::kDoorSys, derive_values(r, options_for(false, false, true, 3))),
            expected);
}

// DOOR.SYS line 5 is line 31 when above 0, else the connect speed; line 2 is line 20, else
// line 31, else 38400.
TEST(DoorSys, PortSpeedFallsBackToTheConnectSpeed) {
  struct Case {
    const char* line20;
    const char* line31;
    const char* connect;
    const char* port;
  };
  for (const Case& c : {Case{"2400", "9600", "2400", "9600"}, Case{"14400", "0", "14400", "14400"},
                        Case{"14400", "", "14400", "14400"}, Case{"", "57600", "57600", "57600"},
                        Case{"", "", "38400", "38400"}, Case{"0", "-1", "38400", "38400"}}) {
    // Neither check below prints its input, so the trace is what tells a failing case from the
    // others.
    SCOPED_TRACE(std::string(c.line20) + "/" + c.line31);
    const auto door =
        lines_of(Layout::kDoorSys, {{20, c.line20}, {31, c.line31}}, options_for(false));
    EXPECT_EQ(door[1], c.connect);
    EXPECT_EQ(door[4], c.port);
  }
}

TEST(DoorSys, BirthDateFromTheAge) {
  struct Case {
    const char* age;
    Date today;
    const char* birth;
  };
  // The birth date is today's month and day with the age taken off the year, so the caller turns
  // exactly that age today: 2026 - 33 gives 12/22/93. Ages 1 to 150 are accepted, and 0, 151, -3
  // and an empty line give 01/01/00. The year keeps two digits, so 150 in 2026 means 1876 but is
  // written 76. A 29 February moves to the 28th when the birth year has none.
  const std::vector<Case> cases = {
      {"33", {2026, 12, 22}, "12/22/93"},    {"1", {2026, 1, 1}, "01/01/25"},
      {"150", {2026, 7, 4}, "07/04/76"},     {"26", {2000, 3, 5}, "03/05/74"},
      {" 24abc", {2024, 2, 29}, "02/29/00"},  // the integer rule reads 24; 2000 is a leap year
      {"4", {2024, 2, 29}, "02/29/20"},       // 2020 has a 29 February
      {"5", {2024, 2, 29}, "02/28/19"},       // 2019 has none
      {"100", {2000, 2, 29}, "02/28/00"},     // 1900 has none
      {"0", {2026, 12, 22}, "01/01/00"},     {"151", {2026, 12, 22}, "01/01/00"},
      {"-3", {2026, 12, 22}, "01/01/00"},    {"", {2026, 12, 22}, "01/01/00"},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, with only the day replaced; the result then depends on the
    // table and not on the day the test is run.
    DropOptions o = options_for(false);
    o.today = c.today;
    EXPECT_EQ(line_of(Layout::kDoorSys, 32, {{5, c.age}}, o), c.birth) << c.age;
  }
}

TEST(DoorSys, NumbersAndLimits) {
  // The first entry has to spell out std::pair, because the list's element type is deduced from
  // it; the entries in bare braces are then converted to that type. The pair holds two const char
  // pointers, so texts of different lengths fit.
  for (auto [seconds, clock] : {std::pair{"0", "00:00"},
                                {"59", "00:00"},
                                {"3599", "00:59"},
                                {"45000", "12:30"},
                                {"86399", "23:59"},
                                {"86400", "00:00"},
                                {"-1", "00:00"},
                                {"abc", "00:00"}}) {
    // Seconds since midnight are cut down to the minute, not rounded: 3599 is 59 minutes and 59
    // seconds and gives 00:59, and 45000 is 12 * 3600 + 1800 and gives 12:30. 86400, one past the
    // last second of a day, gives 00:00, and so does -1, which does not wrap back to 23:59.
    EXPECT_EQ(line_of(Layout::kDoorSys, 44, {{24, seconds}}, options_for(false)), clock) << seconds;
  }
  for (auto [width, lines] : {std::pair{"25", "25"},
                              {"50", "50"},
                              {"0", "25"},
                              {"-4", "25"},
                              {"x", "25"},
                              {"43r", "43"}}) {
    EXPECT_EQ(line_of(Layout::kDoorSys, 21, {{10, width}}, options_for(false)), lines) << width;
  }
  const auto junk =
      lines_of(Layout::kDoorSys, {{26, "1,024"}, {27, " 12 files"}, {28, "4096k"}, {29, "lots"}},
               options_for(false));
  EXPECT_EQ(junk[27], "12");
  EXPECT_EQ(junk[28], "0");
  EXPECT_EQ(junk[47], "1");
  EXPECT_EQ(junk[48], "4096");
  // Paths and the sysop's name are cut to 77 characters, so no later line moves.
  const std::string long_text(100, 'p');
  const auto cut = lines_of(Layout::kDoorSys, {{17, long_text}, {18, long_text}, {23, long_text}},
                            options_for(false));
  for (int i : {32, 33, 34}) EXPECT_EQ(cut[static_cast<std::size_t>(i)], long_text.substr(0, 77));
  EXPECT_EQ(cut.size(), 52u);
  // The password and phone are set as fields of the record, not as numbered input lines, so this
  // case calls derive_values and render itself instead of using lines_of.
  Record with_settings = sample_record({});
  with_settings.password = "PW";
  with_settings.phone = "PHONE";
  const auto set = split_dos(
      render(Layout::kDoorSys, derive_values(with_settings, options_for(false, true, false, 999))));
  // 999 is also the highest node the read cases below accept; 1000 is read back as 0.
  EXPECT_EQ(set[3], "999");
  // One phone setting fills two lines, 12 and 13, just as the sample number appears twice in the
  // whole file above.
  EXPECT_EQ(set[11], "PHONE");
  EXPECT_EQ(set[12], "PHONE");
  EXPECT_EQ(set[13], "PW");
  // The second option is on here and off in the whole-file test, where the same line says NG.
  EXPECT_EQ(set[19], "GR");
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed (ages on 2026-12-22).
INSTANTIATE_TEST_SUITE_P(
    DoorSys, Reads,
    ::testing::Values(
        Case{"doorsys COM0:", L::kDoorSys, {{1, "COM0:"}}, local, "local"},
        Case{"doorsys com0", L::kDoorSys, {{1, "com0"}}, local, "local"},
        Case{"doorsys 0", L::kDoorSys, {{1, "0"}}, local, "local"},
        Case{"doorsys trailing space", L::kDoorSys, {{1, "COM0: "}}, local, "local"},
        Case{"doorsys COM2:", L::kDoorSys, {}, local, "remote COM2"},
        Case{"doorsys COM10:", L::kDoorSys, {{1, "COM10:"}}, local, "remote COM10"},
        Case{"doorsys bare 3", L::kDoorSys, {{1, "3"}}, local, "remote COM3"},
        Case{"doorsys both", L::kDoorSys, {}, speeds, "19200/38400"},
        Case{"doorsys connect 0", L::kDoorSys, {{2, "0"}}, speeds, "38400/38400"},
        Case{"doorsys port 0", L::kDoorSys, {{5, "0"}}, speeds, "19200/19200"},
        Case{"doorsys negative port", L::kDoorSys, {{5, "-1"}}, speeds, "19200/19200"},
        Case{"doorsys none", L::kDoorSys, {{2, "0"}, {5, ""}}, speeds, "38400/38400"},
        Case{"doorsys labels",
             L::kDoorSys,
             {{10, "Ann Lee  "}, {36, "Annie "}},
             names,
             "Annie|Ann Lee"},
        Case{"doorsys GR", L::kDoorSys, {}, ansi, "ansi"},
        Case{"doorsys rip", L::kDoorSys, {{20, "rip"}}, ansi, "ansi"},
        Case{"doorsys NG", L::kDoorSys, {{20, "NG"}}, ansi, "plain"},
        Case{"doorsys GRX", L::kDoorSys, {{20, "GRX"}}, ansi, "plain"},
        Case{"doorsys seconds", L::kDoorSys, {}, seconds, "1800"},
        Case{"doorsys minutes when seconds 0", L::kDoorSys, {{18, "0"}}, seconds, "1800"},
        Case{"doorsys minutes when seconds empty",
             L::kDoorSys,
             {{18, ""}, {19, "10"}},
             seconds,
             "600"},
        Case{"doorsys junk seconds", L::kDoorSys, {{18, "x"}, {19, "5"}}, seconds, "300"},
        Case{"doorsys seconds win", L::kDoorSys, {{18, "61"}, {19, "5"}}, seconds, "61"},
        Case{"two digits", L::kDoorSys, {}, age, "41"},
        Case{"birthday today", L::kDoorSys, {{32, "12/22/00"}}, age, "26"},
        Case{"birthday tomorrow", L::kDoorSys, {{32, "12/23/00"}}, age, "25"},
        Case{"no date", L::kDoorSys, {{32, "01/01/00"}}, age, ""},
        Case{"no such day", L::kDoorSys, {{32, "02/30/90"}}, age, ""},
        Case{"no such month", L::kDoorSys, {{32, "13/01/90"}}, age, ""},
        Case{"day 0", L::kDoorSys, {{32, "05/00/90"}}, age, ""},
        Case{"born today", L::kDoorSys, {{32, "12/22/26"}}, age, "0"},
        Case{"this year, later", L::kDoorSys, {{32, "12/23/26"}}, age, ""},
        Case{"later two digits are 1900s", L::kDoorSys, {{32, "12/23/27"}}, age, "98"},
        Case{"three digits", L::kDoorSys, {{32, "03/14/085"}}, age, "41"},
        Case{"three digits 2000s", L::kDoorSys, {{32, "03/14/105"}}, age, "21"},
        Case{"four digits", L::kDoorSys, {{32, "03/14/1985"}}, age, "41"},
        Case{"one-digit month", L::kDoorSys, {{32, "3/14/85"}}, age, ""},
        Case{"leap day", L::kDoorSys, {{32, "02/29/24"}}, age, "2"},
        Case{"not a leap year", L::kDoorSys, {{32, "02/29/23"}}, age, ""},
        Case{"junk", L::kDoorSys, {{32, "yesterday"}}, age, ""},
        Case{"logon", L::kDoorSys, {}, logon, "34200"},
        Case{"midnight", L::kDoorSys, {{44, "00:00"}}, logon, "0"},
        Case{"last minute", L::kDoorSys, {{44, "23:59"}}, logon, "86340"},
        Case{"hour 24", L::kDoorSys, {{44, "24:00"}}, logon, ""},
        Case{"minute 60", L::kDoorSys, {{44, "12:60"}}, logon, ""},
        Case{"one-digit hour", L::kDoorSys, {{44, "9:30"}}, logon, ""},
        Case{"doorsys no parity", L::kDoorSys, {}, parity, "8N1"},
        Case{"doorsys node", L::kDoorSys, {}, node, "4"},
        Case{"doorsys node 999", L::kDoorSys, {{4, "999"}}, node, "999"},
        Case{"doorsys node 1000", L::kDoorSys, {{4, "1000"}}, node, "0"},
        Case{"doorsys node 0", L::kDoorSys, {{4, "0"}}, node, "0"},
        Case{"number", L::kDoorSys, {{28, " 12 files "}}, uploads, "12"},
        Case{"empty number", L::kDoorSys, {{28, ""}}, uploads, ""},
        Case{"junk number", L::kDoorSys, {{28, "many"}}, uploads, "0"},
        Case{"doorsys com port", L::kDoorSys, {}, connection, "stdio "},
        Case{"doorsys rip", L::kDoorSys, {{20, "RIP"}}, rip, "rip ansi"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    DoorSys, Warns,
    ::testing::Values(
        WarningCase{"doorsys name over 35",
                    L::kDoorSys,
                    {{10, n(36)}},
                    {{10, n(35)}},
                    "line 10: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"doorsys alias over 35",
                    L::kDoorSys,
                    {{36, n(36)}},
                    {{36, n(35)}},
                    "line 36: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"doorsys path over 77",
                    L::kDoorSys,
                    {{34, n(78)}},
                    {{34, n(77)}},
                    "line 34: 78 bytes; door kits read 77 of it into an 80-byte buffer"},
        WarningCase{"trailing spaces",
                    L::kDoorSys,
                    {{36, "Annie "}},
                    {{36, " Annie"}},
                    "line 36: trailing spaces on the name; door kits that compare names will "
                    "not match"},
        WarningCase{
            "not a number", L::kDoorSys, {{15, "40x"}}, {{15, " +40  "}}, "line 15: not a number"},
        WarningCase{"com port 10",
                    L::kDoorSys,
                    {{1, "COM10:"}},
                    {{1, "COM9:"}},
                    "line 1: COM port 10; OpenDoors reads one digit"},
        WarningCase{"doorsys padded sysop",
                    L::kDoorSys,
                    {{35, "Sy Sop" + std::string(72, ' ') + "x"}},
                    {{35, "Sy Sop" + std::string(70, ' ') + "x"}},
                    "line 35: 79 bytes; door kits read 77 of it into an 80-byte buffer"},
        WarningCase{"doorsys name a kit keeps",
                    L::kDoorSys,
                    {{10, n(36)}},
                    {{10, " " + n(34)}},
                    "line 10: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"doorsys port without colon",
                    L::kDoorSys,
                    {{1, "COM2"}},
                    {{1, "COM0:"}},
                    "line 1: no colon after the port; OpenDoors then takes the short DoorWay "
                    "form"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
