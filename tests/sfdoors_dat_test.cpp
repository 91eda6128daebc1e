// SFDOORS.DAT: the 32 lines written from the sample record, what a board's file reads as, and
// its two logon times (line 8 in seconds, line 15 in minutes or, past 1439, in seconds).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::lines_of;
using testing_support::options_for;
using testing_support::read_lines;

TEST(SfdoorsDat, WrittenFromTheSampleRecord) {
  // The sample logs on 33152 seconds after midnight: minute 552.
  const std::vector<std::string> expected = {"7",
                                             "Robert Smith",
                                             "KTRVMQZBLHWN",
                                             "Robert",
                                             "2400",
                                             "1",
                                             "59",
                                             "33152",
                                             "DATA",
                                             "FALSE",
                                             "50",
                                             "12",
                                             "34",
                                             "59",
                                             "552",
                                             "0",
                                             "FALSE",
                                             "FALSE",
                                             "FALSE",
                                             "2400",
                                             "TRUE",
                                             "0",
                                             "0",
                                             "1",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "1024",
                                             "4096",
                                             "555-555-0142",
                                             "SMALLTOWN, USA"};
  EXPECT_EQ(lines_of(Layout::kSfdoors, {}, options_for(false)), expected);
  EXPECT_EQ(lines_of(Layout::kSfdoors, {}, options_for(false, true)).at(9), "TRUE");
}

TEST(SfdoorsDat, TheLogonTimeOfLine8OrLine15) {
  std::vector<std::string> file = lines_of(Layout::kSfdoors, {}, options_for(false));
  struct Case {
    const char* line8;
    const char* line15;
    const char* seconds;
  };
  for (const Case& c : {Case{"33152", "600", "33152"},  // line 8 wins where it is a number
                        Case{"", "552", "33120"},       // else line 15's minutes
                        Case{"x", "1439", "86340"},     // the last minute of the day
                        Case{"", "1440", "1440"},       // past it: seconds, as some boards write
                        Case{"", "", ""}}) {
    file.at(7) = c.line8;
    file.at(14) = c.line15;
    EXPECT_EQ(read_lines(Layout::kSfdoors, file).record.logon_time, c.seconds)
        << c.line8 << " / " << c.line15;
  }
}

TEST(SfdoorsDat, ABoardsFileReadsAsItsValues) {
  std::vector<std::string> file = lines_of(Layout::kSfdoors, {}, options_for(false));
  file.at(0) = "12";
  file.at(1) = "Jane Doe";
  file.at(6) = "30";
  file.at(9) = "true";
  file.at(10) = "20";
  file.at(23) = "4";
  const LayoutRead read = read_lines(Layout::kSfdoors, file);
  EXPECT_EQ(read.record.user_number, 12);
  EXPECT_EQ(read.record.alias, "Jane Doe");
  EXPECT_EQ(read.record.real_name, "Jane Doe");  // one name for both
  EXPECT_EQ(read.record.seconds_left, 1800);
  EXPECT_TRUE(read.record.ansi);  // TRUE in either case
  EXPECT_EQ(read.record.security, 20);
  EXPECT_EQ(read.node, 4);
  EXPECT_EQ(read.record.uploads, "12");
  EXPECT_EQ(read.record.k_downloaded, "4096");
}

}  // namespace
}  // namespace doorutil
