// DOORFILE.SR: the 8 lines of the Solar Realms doors written from the sample record, and read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::lines_of;
using testing_support::options_for;
using testing_support::read_lines;

TEST(DoorfileSr, WrittenFromTheSampleRecord) {
  // Line 2 keeps the trailing space the doors expect.
  const std::vector<std::string> expected = {"Robert Smith", "0 ", "1",  "25",
                                             "2400",         "1",  "59", "Robert Smith"};
  EXPECT_EQ(lines_of(Layout::kDoorfile, {}, options_for(false)), expected);
  const std::vector<std::string> alias = lines_of(Layout::kDoorfile, {}, options_for(true, true));
  EXPECT_EQ(alias.at(0), "Bob");
  EXPECT_EQ(alias.at(1), "1 ");
  EXPECT_EQ(alias.at(7), "Robert Smith");
  // A local session: no speed and no port.
  const std::vector<std::string> local =
      lines_of(Layout::kDoorfile, {{21, "KB"}}, options_for(false));
  EXPECT_EQ(local.at(4), "0");
  EXPECT_EQ(local.at(5), "0");
}

TEST(DoorfileSr, ABoardsFileReadsAsItsValues) {
  const LayoutRead read =
      read_lines(Layout::kDoorfile, {"jdoe", "1 ", "1", "24", "14400", "2", "45", "Jane Doe"});
  EXPECT_EQ(read.record.alias, "jdoe");
  EXPECT_EQ(read.record.real_name, "Jane Doe");
  EXPECT_TRUE(read.record.ansi);
  EXPECT_EQ(read.record.screen_lines, 24);
  EXPECT_EQ(read.record.connect_speed, 14400);
  EXPECT_EQ(read.record.com_port, "2");
  EXPECT_EQ(read.record.seconds_left, 2700);
  EXPECT_FALSE(read.record.local);
  // A COM port of 0, written with the space some boards add, is local.
  const LayoutRead local =
      read_lines(Layout::kDoorfile, {"jdoe", "0 ", "1", "24", "0", "0 ", "45", "Jane Doe"});
  EXPECT_TRUE(local.record.local);
  EXPECT_FALSE(local.record.ansi);
}

}  // namespace
}  // namespace doorutil
