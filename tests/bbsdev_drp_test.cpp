// BBSDEV.DRP: the access level of a sysop and a co-sysop, and each connection as DOOR32.SYS
// takes it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_test.h"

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
    EXPECT_EQ(line_of(Layout::kBbsdev, 17, changes, options_for(true)), level);
  }
  struct Case {
    const char* type;
    const char* parameter;
    const char* door32_type;
    const char* door32_handle;
  };
  for (const Case& c : {Case{"winserial", "5", "1", "5"}, Case{"serial", "5", "0", "0"},
                        Case{"socket", "0", "2", "0"}, Case{"socket", "7", "2", "7"},
                        Case{"stdio", "", "0", "0"}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.parameter);
    std::vector<std::string> drp(19, "");
    drp[0] = "1.0";
    drp[1] = c.type;
    drp[2] = c.parameter;
    drp[3] = "Bob";
    const LayoutRead read = read_layout(Layout::kBbsdev, drp, Date{2026, 12, 22}, 0);
    DropOptions o = options_for(true);
    o.run.from = Layout::kBbsdev;
    const std::vector<std::string> door32 =
        split_dos(render(Layout::kDoor32, derive_values(read.record, o)));
    EXPECT_EQ(door32.at(0), c.door32_type);
    EXPECT_EQ(door32.at(1), c.door32_handle);
  }
}

}  // namespace
}  // namespace doorutil
