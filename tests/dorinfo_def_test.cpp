// DORINFO1.DEF written from CHAIN.TXT: whole files, the parity line and the fixed lines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout_test.h"
#include "read_cases.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using testing_support::sample_record;
using testing_support::split_dos;

std::string dorinfo_of(const Record& r, bool ansi, bool alias = true) {
  return testing_support::written_as(Layout::kDorinfo, r, ansi, alias);
}

TEST(Dorinfo, ParityPositionsAndFixedLines) {
  // Letter, data bits, stop bits, whichever order the board wrote them in; anything else is the
  // common N,8,1.
  for (auto [parity, line5] : {std::pair{"N81", "2400 BAUD,N,8,1"},
                               {"8N1", "2400 BAUD,N,8,1"},
                               {"7E1", "2400 BAUD,E,7,1"},
                               {"o72", "2400 BAUD,O,7,2"},
                               {"M81 ", "2400 BAUD,M,8,1"},
                               {"s71", "2400 BAUD,S,7,1"},
                               {"E71", "2400 BAUD,E,7,1"},
                               {"81N", "2400 BAUD,N,8,1"},
                               {"X81", "2400 BAUD,N,8,1"},
                               {"N8", "2400 BAUD,N,8,1"},
                               {"8", "2400 BAUD,N,8,1"},
                               {"", "2400 BAUD,N,8,1"},
                               {"E71X", "2400 BAUD,N,8,1"}}) {
    // Only entry 30, the parity text, differs from the sample, so the 2400 in every expected line
    // is the sample's own speed.
    const Record r = sample_record({{30, parity}});
    const auto lines = split_dos(dorinfo_of(r, false));
    EXPECT_EQ(lines[4], line5) << parity;
  }
}

TEST(Dorinfo, WholeFile) {
  const Record r = sample_record({{3, "mary o'brien-SMITH"}, {16, "59"}, {22, "The Tower"}});
  EXPECT_EQ(dorinfo_of(r, true, false),
            "The Tower\r\nJane\r\n \r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
            "Mary O'Brien-smith                      \r\n \r\nSMALLTOWN, USA\r\n1\r\n50\r\n0\r\n");
  const Record alias = sample_record({{2, "DARK KNIGHT"}});
  const auto lines = split_dos(dorinfo_of(alias, false));
  // The alias gets the same recasing, but is expected without the trailing spaces the real name
  // has above.
  EXPECT_EQ(lines[6], "Dark Knight");
  EXPECT_EQ(lines[9], "0");
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed.
INSTANTIATE_TEST_SUITE_P(
    DorinfoDef, Reads,
    ::testing::Values(
        Case{"dorinfo COM0", L::kDorinfo, {{4, "COM0"}}, local, "local"},
        Case{"dorinfo com0", L::kDorinfo, {{4, "com0"}}, local, "local"},
        Case{"dorinfo COM2", L::kDorinfo, {}, local, "remote COM2"},
        Case{"dorinfo port only", L::kDorinfo, {{5, "2400 BAUD,N,8,1"}}, speeds, "2400/2400"},
        Case{"dorinfo joined", L::kDorinfo, {}, names, "ANN LEE|ANN LEE"},
        Case{"dorinfo single space",
             L::kDorinfo,
             {{7, "ANN LEE  "}, {8, " "}},
             names,
             "ANN LEE|ANN LEE"},
        Case{"dorinfo empty", L::kDorinfo, {{8, ""}}, names, "ANN|ANN"},
        Case{"dorinfo padded halves",
             L::kDorinfo,
             {{7, "ANN  "}, {8, "LEE  "}},
             names,
             "ANN LEE|ANN LEE"},
        Case{"dorinfo sysop", L::kDorinfo, {}, sysop, "Sy Sop"},
        Case{"dorinfo sysop single space", L::kDorinfo, {{3, " "}}, sysop, "Sy"},
        Case{"dorinfo 0", L::kDorinfo, {{10, "0"}}, ansi, "plain"},
        Case{"dorinfo 1", L::kDorinfo, {}, ansi, "ansi"},
        Case{"dorinfo 2", L::kDorinfo, {{10, "2"}}, ansi, "ansi"},
        Case{"dorinfo minutes", L::kDorinfo, {}, seconds, "1800"},
        Case{"dorinfo parity", L::kDorinfo, {}, parity, "N81"},
        Case{"dorinfo parity case-blind", L::kDorinfo, {{5, "9600 baud,E,7,1"}}, parity, "E71"},
        Case{"dorinfo no parity", L::kDorinfo, {{5, "9600"}}, parity, "8N1"},
        Case{"dorinfo parity in the file's order",
             L::kDorinfo,
             {{5, "9600 BAUD,8,N,1"}},
             parity,
             "8N1"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    DorinfoDef, Warns,
    ::testing::Values(WarningCase{"dorinfo name over 16",
                                  L::kDorinfo,
                                  {{7, "ANNABEL"}, {8, "LEE-JONES"}},
                                  {{7, "ANNABEL"}, {8, "LEE-JONE"}},
                                  "line 7: 17 bytes; OpenDoors keeps 16 of the user's name"},
                      WarningCase{"no time",
                                  L::kDorinfo,
                                  {{12, "0"}},
                                  {{12, "1"}},
                                  "line 12: no time left; the door ends at once"},
                      WarningCase{"dorinfo com port 10",
                                  L::kDorinfo,
                                  {{4, "COM12"}},
                                  {{4, "COM9"}},
                                  "line 4: COM port 12; OpenDoors reads one digit"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
