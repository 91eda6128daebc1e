// DOOR32.SYS: the 11 lines written from the sample record, with and without the alias.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_test.h"
#include "read_cases.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using testing_support::options_for;
using testing_support::sample_record;

TEST(Door32, WholeFile) {
  const Record real = sample_record({});
  EXPECT_EQ(
      render(Layout::kDoor32, derive_values(real, options_for(false, false, false, 3))),
      "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nRobert Smith\r\n50\r\n59\r\n0\r\n3\r\n");
  const Record alias = sample_record({});
  EXPECT_EQ(render(Layout::kDoor32, derive_values(alias, options_for(true, true, true))),
            "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nBob\r\n50\r\n59\r\n1\r\n1\r\n");
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed.
INSTANTIATE_TEST_SUITE_P(
    Door32Sys, Reads,
    ::testing::Values(
        Case{"door32 type 0 speed 0", L::kDoor32, {{1, "0"}, {3, "0"}}, local, "local"},
        Case{"door32 type 0 with a speed", L::kDoor32, {{1, "0"}}, local, "remote COM1"},
        Case{"door32 telnet speed 0", L::kDoor32, {{3, "0"}}, local, "remote COM1"},
        // Synchronet's local file: type 0, handle -1 and the port rate.
        Case{"door32 type 0 handle -1",
             L::kDoor32,
             {{1, "0"}, {2, "-1"}, {3, "38400"}},
             local,
             "local"},
        Case{
            "door32 telnet handle -1", L::kDoor32, {{2, "-1"}, {3, "38400"}}, local, "remote COM1"},
        // WWIV's local file cannot be told from chainconv's own remote one.
        Case{"door32 type 0 handle 0",
             L::kDoor32,
             {{1, "0"}, {2, "0"}, {3, "38400"}},
             local,
             "remote COM1"},
        Case{"door32 connect only", L::kDoor32, {{3, "57600"}}, speeds, "57600/57600"},
        Case{"door32 labels", L::kDoor32, {{6, "Ann Lee "}}, names, "Annie|Ann Lee"},
        Case{"door32 0", L::kDoor32, {{10, "0"}}, ansi, "plain"},
        Case{"door32 2", L::kDoor32, {{10, "2"}}, ansi, "ansi"},
        Case{"door32 minutes", L::kDoor32, {{9, "45"}}, seconds, "2700"},
        Case{"door32 negative", L::kDoor32, {{9, "-5"}}, seconds, "-300"},
        Case{"door32 huge",
             L::kDoor32,
             {{9, "999999999999999999999"}},
             seconds,
             "9223372036854775800"},
        Case{"door32 node", L::kDoor32, {}, node, "4"},
        Case{"door32 socket", L::kDoor32, {}, connection, "socket 1234"},
        Case{"door32 stdio handle -1", L::kDoor32, {{2, "-1"}}, connection, "stdio "},
        Case{"door32 serial", L::kDoor32, {{1, "1"}, {2, "3"}}, connection, "winserial 3"},
        Case{"door32 type 0", L::kDoor32, {{1, "0"}}, connection, "stdio "},
        Case{"door32 rip", L::kDoor32, {{10, "3"}}, rip, "rip ansi"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    Door32Sys, Warns,
    ::testing::Values(
        WarningCase{"door32 name over 32",
                    L::kDoor32,
                    {{7, n(40)}},
                    {{7, n(32)}},
                    "line 7: 40 bytes; OpenDoors reads 32, and a 33rd shifts every later "
                    "field"},
        WarningCase{"an empty number", L::kDoor32, {{8, ""}}, {{8, "0"}}, "line 8: not a number"},
        WarningCase{"negative time",
                    L::kDoor32,
                    {{9, "-1"}},
                    {{9, "1"}},
                    "line 9: a negative time left; the door ends at once"},
        WarningCase{"door32 telnet at 0",
                    L::kDoor32,
                    {{3, "0"}},
                    {{1, "0"}, {3, "0"}},
                    "line 3: a speed of 0 with comm type 2; door kits then take the session as "
                    "local"},
        WarningCase{"door32 serial at 0",
                    L::kDoor32,
                    {{1, "1"}, {3, "0"}},
                    {{1, "1"}, {3, "2400"}},
                    "line 3: a speed of 0 with comm type 1; door kits then take the session as "
                    "local"},
        // Lines that shift later fields count their trailing spaces; a name a kit keeps part of
        // is measured without them.
        WarningCase{"door32 padded name",
                    L::kDoor32,
                    {{6, n(30) + "   x"}},
                    {{6, n(29) + "  x"}},
                    "line 6: 34 bytes; OpenDoors reads 32, and a 33rd shifts every later field"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
