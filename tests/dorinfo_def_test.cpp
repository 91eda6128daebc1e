// DORINFO1.DEF written from CHAIN.TXT: whole files, the parity line and the fixed lines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "layout_test.h"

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
  EXPECT_EQ(lines[6], "Dark Knight");
  EXPECT_EQ(lines[9], "0");
}

}  // namespace
}  // namespace doorutil
