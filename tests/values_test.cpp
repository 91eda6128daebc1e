// The table of values: each key once, each row writable by --layout, the keys --json shows in
// its order, and the settings' fallbacks those of a record no file filled.
#include "doorutil/values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace doorutil {
namespace {

// The table is walked once, and each row is checked three ways: its key is new, it has one way to
// be written, and a lookup by key leads back to it. EXPECT rather than ASSERT lets the loop go on,
// so one run reports every bad row.
TEST(Values, EachKeyOnceAndEachRowWritable) {
  std::set<std::string_view> keys;
  for (const ValueRow& row : value_rows()) {
    // insert() gives false in .second when the set already holds the key, so the second of two
    // equal rows is the one named.
    EXPECT_TRUE(keys.insert(row.key).second) << row.key << " twice";
    // --layout writes every key: as a text, or as one of two texts.
    EXPECT_NE(row.text == nullptr, row.truth == nullptr) << row.key;
    // Addresses are compared, so the loop must bind row by reference: a copy would have its own
    // address and fail even when the lookup is right.
    EXPECT_EQ(find_value(row.key), &row);
  }
  EXPECT_EQ(find_value("no_such_key"), nullptr);
  EXPECT_EQ(find_value("Alias"), nullptr);  // keys are lower case, as the manual lists them
}

// Moving, adding or removing a row that has a read function means changing this list at the same
// place.
TEST(Values, JsonShowsTheseKeysInThisOrder) {
  std::vector<std::string_view> shown;
  for (const ValueRow& row : value_rows()) {
    // A row without a read function is left out here, so adding one does not affect the expected
    // list.
    if (row.read != nullptr) shown.push_back(row.key);
  }
  const std::vector<std::string_view> expected = {"local",
                                                  "com_port",
                                                  "connect_speed",
                                                  "port_speed",
                                                  "node",
                                                  "user_number",
                                                  "alias",
                                                  "real_name",
                                                  "age",
                                                  "security_level",
                                                  "seconds_left",
                                                  "ansi",
                                                  "screen_lines",
                                                  "columns",
                                                  "last_logon",
                                                  "data_dir",
                                                  "gfiles_dir",
                                                  "board_name",
                                                  "sysop_name",
                                                  "logon_time",
                                                  "uploads",
                                                  "downloads",
                                                  "k_uploaded",
                                                  "k_downloaded",
                                                  "parity",
                                                  "city",
                                                  "phone",
                                                  "password",
                                                  "comm_type",
                                                  "handle",
                                                  "bbs_software",
                                                  "logoff_time",
                                                  "charset",
                                                  "language",
                                                  "user_key",
                                                  "terminal",
                                                  "rip",
                                                  "connection",
                                                  "connection_parameter"};
  // Vectors compare by length and then position by position: "city" and "phone" swapped would
  // fail, though the same keys are there.
  EXPECT_EQ(shown, expected);
}

TEST(Values, SettingsFallBackToWhatARecordHoldsUnfilled) {
  const Record unfilled;
  std::set<std::string_view> names;
  for (const Setting& s : settings()) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    // Board and sysop have no fallback; every other one is the record's own default.
    if (s.value == Value::kBoardName || s.value == Value::kSysopName) {
      EXPECT_EQ(s.fallback, "") << s.name;
    } else {
      // s.field is a pointer to a member of Record, so this reads the very field the setting
      // belongs to. A default changed in Record but not in the settings table fails here.
      EXPECT_EQ(s.fallback, unfilled.*s.field) << s.name;
    }
  }
  // The set counts distinct names, so eight settings with one name repeated would give 7. It also
  // fails on an empty table, which the loop above would pass without a single check.
  EXPECT_EQ(names.size(), 8u);
}

}  // namespace
}  // namespace doorutil
