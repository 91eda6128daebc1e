// DOOR32.SYS: the 11 lines written from the sample record, with and without the alias.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_test.h"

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
