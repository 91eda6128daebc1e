// Reading the other layouts: what every layout's reader shares (what a file lacks, the table of
// names and lines, a layout written from its own kind), and the test of the read rules whose
// cases each layout's test file gives (read_cases.h).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "doorutil/drop_file.h"
#include "layout_samples.h"
#include "read_cases.h"

namespace doorutil {
namespace {

using cases::base;
using cases::Case;
using cases::read;
using cases::Reads;

// The case of a layout's test file: its changed lines read give the getter's value.
TEST_P(Reads, TheLineByItsRule) {
  const Case& c = GetParam();
  EXPECT_EQ(c.get(read(c.layout, c.lines)), c.expected);
}

// What a file lacks, by its layout or by ending early, is written as from an empty CHAIN.TXT
// line, with the few defaults a board that does not know it would write.
TEST(Lacking, ShortFilesAndLinesNoLayoutCarries) {
  const LayoutRead door = read(Layout::kDoorSys, {}, 20);
  EXPECT_EQ(door.record.alias, "");
  EXPECT_EQ(door.record.real_name, "Ann Lee");
  EXPECT_EQ(door.record.sysop_name, "");
  EXPECT_EQ(door.record.age, "");
  EXPECT_EQ(door.record.parity, "8N1");
  EXPECT_EQ(door.record.columns, 80);
  EXPECT_EQ(door.record.screen_lines, std::nullopt);
  EXPECT_EQ(door.record.board_name, "");
  const LayoutRead d32 = read(Layout::kDoor32, {}, 10);
  EXPECT_EQ(d32.node, 0);
  for (const LayoutRead& r : {door, d32, read(Layout::kCallinfo), read(Layout::kDorinfo)}) {
    EXPECT_FALSE(r.record.cosysop);
    EXPECT_FALSE(r.record.sysop);
    EXPECT_EQ(r.record.seconds_on, "0");
    EXPECT_FALSE(r.record.local);
    for (auto field : {&Record::call_sign, &Record::sex, &Record::gold, &Record::log_file,
                       &Record::network_node}) {
      EXPECT_EQ(r.record.*field, "");
    }
  }
  // Columns come from CALLINFO line 23 only; a present but empty line is carried as empty.
  EXPECT_EQ(read(Layout::kCallinfo).record.columns, 132);
  EXPECT_EQ(read(Layout::kCallinfo, {{27, ""}}).record.parity, "");
  // DOOR32.SYS's own lines, as read.
  const LayoutRead own = read(Layout::kDoor32, {{4, "Board 1.0  "}});
  EXPECT_EQ(own.record.connection.door32_type, "2");
  EXPECT_EQ(own.record.connection.door32_handle, "1234");
  EXPECT_EQ(own.record.bbs_software, "Board 1.0");
  // CHAIN.TXT's own defaults stay as the lines say.
  EXPECT_EQ(read(Layout::kChain).record.parity, "N81");
  EXPECT_EQ(read(Layout::kChain, {{9, ""}}).record.columns, std::nullopt);
}

TEST(LayoutTable, NamesAndValueLines) {
  EXPECT_EQ(layout_name(Layout::kDorinfo, 10), "DORINFOA.DEF");
  EXPECT_EQ(layout_name(Layout::kDoor32, 5), "DOOR32.SYS");
  EXPECT_EQ(line_name(Layout::kDoorSys, 25), "subscription expires");
  EXPECT_EQ(line_name(Layout::kDoorSys, 41), "default colour");
  EXPECT_EQ(line_name(Layout::kChain, 24), "logon time");
  EXPECT_EQ(line_name(Layout::kChain, 33), "");
  for (auto [layout, lines, fewest] : {std::tuple{Layout::kChain, 32, 30},
                                       {Layout::kCallinfo, 31, 31},
                                       {Layout::kDorinfo, 12, 12},
                                       {Layout::kDoorSys, 52, 20},
                                       {Layout::kDoor32, 11, 10}}) {
    EXPECT_EQ(layout_facts(layout).lines, lines);
    EXPECT_EQ(layout_facts(layout).fewest, fewest);
    for (int n = 1; n <= lines; ++n) EXPECT_FALSE(line_name(layout, n).empty()) << n;
  }
  EXPECT_EQ(value_line(Layout::kDoorSys, Value::kCity), 11);
  EXPECT_EQ(value_line(Layout::kCallinfo, Value::kPassword), 7);
  EXPECT_EQ(value_line(Layout::kDorinfo, Value::kSysopName), 2);
  EXPECT_EQ(value_line(Layout::kChain, Value::kCity), std::nullopt);
  EXPECT_EQ(value_line(Layout::kDoor32, Value::kBoardName), std::nullopt);
  // The facts a run looks a value up in give the same first line, a second value included.
  EXPECT_EQ(layout_facts(Layout::kDoorSys).line_of(Value::kTimeLeft), 18);
  EXPECT_EQ(layout_facts(Layout::kCallinfo).line_of(Value::kScreenLines), 23);
  EXPECT_EQ(layout_facts(Layout::kChain).line_of(Value::kNone), std::nullopt);
  for (Layout layout : kLayouts) {
    for (std::size_t v = 1; v < kValueCount; ++v) {
      const auto value = static_cast<Value>(v);
      EXPECT_EQ(layout_facts(layout).line_of(value), value_line(layout, value))
          << layout_name(layout, 1) << " value " << v;
    }
  }
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

using cases::base;
using cases::read;

// A layout written from a file of its own kind: each line as read but those the run changes.
std::vector<std::string> same_kind(Layout layout, std::vector<std::string> lines, DropOptions o) {
  LayoutRead read = read_layout(layout, lines, Date{2026, 12, 22});
  o.run.from = layout;
  o.input_lines = &lines;
  return testing_support::split_dos(render(layout, derive_values(read.record, o)));
}

TEST(SameKind, OnlyTheLinesTheRunChanges) {
  std::vector<std::string> door = base(Layout::kDoorSys);
  door[19] = "NG";
  door[9] = std::string(90, 'n');  // longer than the cut: written as read, whole
  door[49] = "a\x1B[31m comment";
  door.push_back("extra");
  auto out = same_kind(Layout::kDoorSys, door, {});
  ASSERT_EQ(out.size(), 52u);  // the extra line dropped
  std::vector<std::string> expected(door.begin(), door.begin() + 52);
  expected[49] = "a?[31m comment";
  EXPECT_EQ(out, expected);
  // The caller's own ANSI line is not rewritten; /A, ANSI or BBS rewrite it.
  DropOptions forced;
  forced.ansi = forced.ansi_forced = true;
  out = same_kind(Layout::kDoorSys, door, forced);
  EXPECT_EQ(out[19], "GR");
  std::vector<std::string> d32 = base(Layout::kDoor32);
  d32[9] = "2";
  DropOptions caller;
  caller.ansi = true;  // the file asked for ANSI
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, caller)[9], "2");
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, forced)[9], "1");
  // /N rewrites the node line; a node read stays as read.
  DropOptions node;
  node.node = 9;
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, node)[10], "4");
  node.run.node_given = true;
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, node)[10], "9");
  // /X puts the alias on DOOR.SYS line 10 and cuts it there.
  DropOptions alias;
  alias.run.alias = true;
  door[35] = std::string(90, 'a');
  out = same_kind(Layout::kDoorSys, door, alias);
  EXPECT_EQ(out[9], std::string(77, 'a'));
  EXPECT_EQ(out[35], std::string(77, 'a'));
  // A short file gets its lacking lines as from an empty CHAIN.TXT line.
  out = same_kind(Layout::kDoorSys, {door.begin(), door.begin() + 20}, {});
  ASSERT_EQ(out.size(), 52u);
  EXPECT_EQ(out[20], "25");
  EXPECT_EQ(out[35], "");
}

// /K changes no line of DOOR.SYS or DOOR32.SYS written from their own kind; /X still puts the
// chosen name where the layout's name lines are. WWIV's "COM1" gets the colon OpenDoors needs.
TEST(SameKind, KitLeavesDoorSysAndDoor32AsRead) {
  DropOptions kit;
  kit.run.kit = true;
  for (Layout layout : {Layout::kDoorSys, Layout::kDoor32}) {
    const std::vector<std::string> lines = base(layout);
    EXPECT_EQ(same_kind(layout, lines, kit), lines) << layout_name(layout, 1);
  }
  std::vector<std::string> d32 = base(Layout::kDoor32);
  DropOptions both = kit;
  both.run.alias = true;
  const auto out = same_kind(Layout::kDoor32, d32, both);
  EXPECT_EQ(out[5], "Ann Lee");
  EXPECT_EQ(out[6], "Annie");
  std::vector<std::string> door = base(Layout::kDoorSys);
  for (auto [line1, written] : {std::pair{"COM1", "COM1:"},
                                {"com2 ", "com2:"},
                                {"COM1:", "COM1:"},
                                {"COM0", "COM0:"},
                                {"0", "0"},
                                {"COMX", "COMX"},
                                {"COM", "COM"}}) {
    door[0] = line1;
    EXPECT_EQ(same_kind(Layout::kDoorSys, door, {})[0], written) << line1;
  }
}

TEST(SameKind, KitLinesOfCallinfoAndDorinfo) {
  DropOptions kit;
  kit.run.kit = true;
  std::vector<std::string> callinfo = base(Layout::kCallinfo);
  callinfo[0] = "ann lee   ";
  callinfo[27] = "LOCAL";
  auto out = same_kind(Layout::kCallinfo, callinfo, kit);
  EXPECT_EQ(out[0], "Ann Lee");
  EXPECT_EQ(out[22], "132");  // no screen lines in CALLINFO.BBS: as read
  EXPECT_EQ(out[30], "0");    // local under /K
  DropOptions alias;
  alias.run.alias = true;
  EXPECT_EQ(same_kind(Layout::kCallinfo, callinfo, alias)[0], "ann lee   ");  // one name: as read
  std::vector<std::string> dorinfo = base(Layout::kDorinfo);
  out = same_kind(Layout::kDorinfo, dorinfo, kit);
  EXPECT_EQ(out[1], "Sy Sop");  // the whole sysop name, as from any other input
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[6], "Ann Lee");
  EXPECT_EQ(out[7], "");
  EXPECT_EQ(same_kind(Layout::kDorinfo, dorinfo, alias), dorinfo);
}

}  // namespace
}  // namespace doorutil
