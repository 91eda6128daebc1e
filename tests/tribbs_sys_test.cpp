// TRIBBS.SYS: the 20 lines written from the sample record, what a board's file reads as, and
// the rules of its own (the local test of line 14, the names of lines 2 and 19).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::lines_of;
using testing_support::options_for;
using testing_support::read_lines;

TEST(TribbsSys, WrittenFromTheSampleRecord) {
  // The sample: user 7, "Bob" the alias and "Robert Smith" the real name, 3540.5 seconds left,
  // born 33 years before 2026-12-22, COM1 at 2400.
  const std::vector<std::string> expected = {"7",
                                             "Robert Smith",
                                             "KTRVMQZBLHWN",
                                             "50",
                                             "N",
                                             "N",
                                             "59",
                                             "555-555-0142",
                                             "SMALLTOWN, USA",
                                             "12/22/93",
                                             "1",
                                             "1",
                                             "2400",
                                             "2400",
                                             "Y",
                                             "Y",
                                             "Tower BBS",
                                             "Jane",
                                             "Bob",
                                             "N"};
  EXPECT_EQ(lines_of(Layout::kTribbs, {}, options_for(false)), expected);
  // With /X the alias is the name, and ANSI mode says so on line 6.
  const std::vector<std::string> alias = lines_of(Layout::kTribbs, {}, options_for(true, true));
  EXPECT_EQ(alias.at(1), "Bob");
  EXPECT_EQ(alias.at(5), "Y");
  EXPECT_EQ(alias.at(18), "Bob");
}

TEST(TribbsSys, LocalIsAPortSpeedOf0) {
  // CHAIN.TXT marks a local session with KB on its com port line.
  const std::vector<std::string> local =
      lines_of(Layout::kTribbs, {{21, "KB"}}, options_for(false));
  EXPECT_EQ(local.at(11), "0");  // COM port
  EXPECT_EQ(local.at(13), "0");  // port speed: OpenDoors' local test
  const LayoutRead read = read_lines(Layout::kTribbs, local);
  EXPECT_TRUE(read.record.local);
  const LayoutRead remote =
      read_lines(Layout::kTribbs, lines_of(Layout::kTribbs, {}, options_for(false)));
  EXPECT_FALSE(remote.record.local);
  EXPECT_EQ(remote.record.com_port, "1");
}

TEST(TribbsSys, ABoardsFileReadsAsItsValues) {
  const std::vector<std::string> file = {"42", "Jane Doe", "SECRET",    "100",         "N",
                                         "Y",  "45",       "555-0100",  "Anytown, ST", "01/02/80",
                                         "3",  "2",        "19200",     "38400",       "Y",
                                         "Y",  "Some BBS", "The Sysop", "jdoe",        "Y"};
  const LayoutRead read = read_lines(Layout::kTribbs, file);
  EXPECT_EQ(read.record.user_number, 42);
  EXPECT_EQ(read.record.real_name, "Jane Doe");
  EXPECT_EQ(read.record.alias, "jdoe");
  EXPECT_EQ(read.record.password, "SECRET");
  EXPECT_EQ(read.record.security, 100);
  EXPECT_EQ(read.record.seconds_left, 2700);
  EXPECT_EQ(read.record.phone, "555-0100");
  EXPECT_EQ(read.record.city, "Anytown, ST");
  EXPECT_EQ(read.record.age, "46");  // on 2026-12-22
  EXPECT_EQ(read.node, 3);
  EXPECT_EQ(read.record.com_port, "2");
  EXPECT_EQ(read.record.connect_speed, 19200);
  EXPECT_EQ(read.record.port_speed, 38400);
  EXPECT_EQ(read.record.board_name, "Some BBS");
  EXPECT_EQ(read.record.sysop_name, "The Sysop");
  EXPECT_TRUE(read.record.rip);
  EXPECT_TRUE(read.record.ansi);
}

}  // namespace
}  // namespace doorutil
