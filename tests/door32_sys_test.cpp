// DOOR32.SYS: the 11 lines written from the sample record, with and without the alias.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::line_of;
using testing_support::lines_of;
using testing_support::options_for;
using testing_support::sample_record;
using testing_support::split_dos;

TEST(Door32, WholeFile) {
  const ChainRecord real = sample_record({});
  EXPECT_EQ(
      render(Layout::kDoor32, derive_values(real, options_for(false, false, false, 3))),
      "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nRobert Smith\r\n50\r\n59\r\n0\r\n3\r\n");
  const ChainRecord alias = sample_record({});
  EXPECT_EQ(render(Layout::kDoor32, derive_values(alias, options_for(true, true, true))),
            "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nBob\r\n50\r\n59\r\n1\r\n1\r\n");
}

}  // namespace
}  // namespace doorutil
