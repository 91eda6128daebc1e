// Explaining a drop file, from its lines alone: the test of the warnings whose cases each
// layout's test file gives (warning_cases.h), the file-wide warnings, the rows, the values and
// the JSON texts.
#include "doorutil/explain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_samples.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using cases::input;
using cases::n;
using cases::WarningCase;
using cases::warnings;
using cases::Warns;

// The case of a layout's test file: its lines raise the warning, and just under they do not.
TEST_P(Warns, OneInputRaisesItAndOneJustUnderDoesNot) {
  const WarningCase& c = GetParam();
  EXPECT_EQ(warnings(input(c.layout, c.raises)), std::vector<std::string>{c.warning});
  EXPECT_EQ(warnings(input(c.layout, c.under)), std::vector<std::string>{});
}

TEST(Explain, FileWideWarnings) {
  // A CHAIN.TXT name padded to 40 shifts every later field for OpenDoors: its whole length is
  // counted, trailing spaces and all, and the spaces are warned of too.
  EXPECT_EQ(warnings(input(Layout::kChain, {{3, n(32) + "   "}})),
            (std::vector<std::string>{
                "line 3: 35 bytes; OpenDoors reads 32, and a 33rd shifts every later field",
                "line 3: trailing spaces on the name; door kits that compare names will not "
                "match; /K writes it without"}));
  // Where a kit keeps only part of a name, its trailing spaces are not counted.
  EXPECT_EQ(warnings(input(Layout::kCallinfo, {{1, n(35) + "  "}})),
            std::vector<std::string>{"line 1: trailing spaces on the name; door kits that "
                                     "compare names will not match; /K writes it without"});
  ExplainInput in = input(Layout::kDoor32, {}, 10);
  EXPECT_EQ(warnings(in),
            std::vector<std::string>{"line 11: missing, with the lines after it (the file has 10 "
                                     "of 11); the missing lines read as empty"});
  in = input(Layout::kDoor32);
  in.lf_only_lines = 2;
  in.crlf_lines = 9;
  in.first_lf_only_line = 4;
  EXPECT_EQ(warnings(in),
            std::vector<std::string>{"line 5: ends in LF alone; DOS doors need CR LF"});
  EXPECT_EQ(explain(in).head, "DOOR32.SYS 'x': 11 lines, mixed line ends");
  in.crlf_lines = 0;
  EXPECT_EQ(explain(in).head, "DOOR32.SYS 'x': 11 lines, LF line ends");
  // The shared DORINFO1.DEF: only with /N36 and up.
  in = input(Layout::kDorinfo);
  in.node = 36;
  EXPECT_EQ(warnings(in), std::vector<std::string>{});
  in.run.node_given = true;
  EXPECT_EQ(warnings(in),
            std::vector<std::string>{"file: node 1 and nodes 36 and up share DORINFO1.DEF; no two "
                                     "of them may share a door directory"});
  in.node = 35;
  EXPECT_EQ(warnings(in), std::vector<std::string>{});
  // Warnings in line order, the file's last.
  in = input(Layout::kDorinfo, {{4, "COM10"}, {12, "0"}});
  in.node = 40;
  in.run.node_given = true;
  const auto all = warnings(in);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].starts_with("line 4: "));
  EXPECT_TRUE(all[1].starts_with("line 12: "));
  EXPECT_TRUE(all[2].starts_with("file: "));
}

TEST(Explain, RowsValuesAndThePassword) {
  ExplainInput in = input(Layout::kDoorSys, {{10, "Ann\x1B[1m\x7F\xE9"}, {14, "SECRET"}});
  in.lines.push_back("extra  ");
  in.run.node_given = true;  // /N1: the node line's 4 does not count
  const Explanation e = explain(in);
  EXPECT_EQ(e.head, "DOOR.SYS 'x': 53 lines (52 in the layout), CR LF line ends");
  ASSERT_EQ(static_cast<std::size_t>(row_count(e)), 53u);
  EXPECT_EQ(row_text(e, 1), "  1  COM port                    COM2:");
  EXPECT_EQ(row_text(e, 10), " 10  real name                   Ann^[[1m^?\\xE9");
  EXPECT_EQ(row_text(e, 14), " 14  password                    ********");
  EXPECT_EQ(row_text(e, 24), " 24  conference exited to door   1");
  // The name column is the longest name's, and one space; no row ends in a space.
  EXPECT_EQ(row_text(e, 50), " 50  comment");
  EXPECT_EQ(row_text(e, 53), " 53  (not in the layout)         extra");
  const std::string text = explain_text(e, "\n");
  EXPECT_NE(text.find("\nValues: local no, com_port 2, connect_speed 19200, port_speed 38400, "
                      "node 1, user_number 9, alias 'Annie', real_name 'Ann^[[1m^?\\xE9', age 41, "
                      "security_level 40, seconds_left 1800, ansi yes, screen_lines 24, "
                      "last_logon '12/01/26', data_dir 'D:\\\\DATA', gfiles_dir 'D:\\\\GF', "
                      "sysop_name 'Sy Sop', logon_time 34200, uploads 5, downloads 6, "
                      "k_uploaded 100, k_downloaded 200, city 'Here', "
                      "phone '555-0100', password '********', rip no, connection 'stdio'\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\x1B'), std::string::npos);
  in.show_password = true;
  EXPECT_EQ(row_text(explain(in), 14), " 14  password                    SECRET");
  // A wider line number takes its own width; the others keep three columns.
  ExplainInput many = input(Layout::kDoor32);
  while (many.lines.size() < 1000) many.lines.push_back("x");
  const Explanation wide = explain(many);
  // The widest name is line 9's, "minutes left (seconds on WWIV)", 30 characters.
  EXPECT_EQ(row_text(wide, 999), "999  (not in the layout)            x");
  EXPECT_EQ(row_text(wide, 1000), "1000  (not in the layout)            x");
  EXPECT_EQ(row_text(wide, 1), "  1  comm type                      2");
  // A short file: the rows of the layout, the missing ones marked.
  const Explanation short_file = explain(input(Layout::kDoorSys, {}, 20));
  ASSERT_EQ(static_cast<std::size_t>(row_count(short_file)), 52u);
  EXPECT_EQ(row_text(short_file, 21), " 21  screen lines                (missing)");
  EXPECT_NE(explain_json(short_file).find("\"alias\":null"), std::string::npos);  // line 36
}

// Checks how bytes become JSON text, then two complete JSON outputs. Bytes that form valid UTF-8
// pass through unchanged, and others are converted from CP437.
TEST(Explain, JsonTextsAndLocalSessions) {
  EXPECT_EQ(json_string("Jos\xC3\xA9"), "\"Jos\xC3\xA9\"");  // UTF-8 stays
  // Three- and four-byte characters are UTF-8 too; a lone lead byte is not.
  EXPECT_EQ(json_string("\xE2\x82\xAC \xF0\x9F\x98\x80"), "\"\xE2\x82\xAC \xF0\x9F\x98\x80\"");
  // A three-byte character cut after two bytes. Both bytes are read as CP437 instead: 0xE2 becomes
  // a capital gamma and 0x82 an e with an acute accent.
  EXPECT_EQ(json_string("\xE2\x82"), "\"\xCE\x93\xC3\xA9\"");
  EXPECT_EQ(json_string("\xF0\x9F\x98"), "\"\xE2\x89\xA1\xC6\x92\xC3\xBF\"");
  EXPECT_EQ(json_string("REN\xC9 \x82t\xE9"), "\"REN\xE2\x95\x94 \xC3\xA9t\xCE\x98\"");  // CP437
  EXPECT_EQ(json_string("a\"b\\c\x01\x1F"), "\"a\\\"b\\\\c\\u0001\\u001F\"");
  ExplainInput in = input(Layout::kChain, {{20, "KB"}, {21, "KB"}, {2, "Bob   "}, {5, " 25x"}});
  const std::string json = explain_json(explain(in));
  EXPECT_EQ(json.back(), '\n');
  // The first line break is also the last byte, so the whole output is a single line.
  EXPECT_EQ(json.find('\n'), json.size() - 1);
  // A local session has null for the port and both speeds, not 0.
  EXPECT_NE(json.find("\"local\":true,\"com_port\":null,\"connect_speed\":null,"
                      "\"port_speed\":null,\"node\":1,\"user_number\":7,\"alias\":\"Bob   \","
                      "\"real_name\":\"Robert Smith\",\"age\":25,"),
            std::string::npos)
      << json;
  // Values without a source are written as null and their keys kept, so a reader of the JSON finds
  // the same keys.
  EXPECT_NE(json.find("\"city\":null,\"phone\":null,\"password\":null,\"comm_type\":null"),
            std::string::npos);
  // The warnings close the object, in line order, and nothing follows but the line break.
  EXPECT_TRUE(json.ends_with(
      "\"warnings\":[\"line 2: trailing spaces on the name; door kits that compare names will "
      "not match; /K writes it without\",\"line 5: not a number\"]}\n"))
      << json;
  // DOOR32.SYS without a port: COM1; a node read from the file.
  in = input(Layout::kDoor32);
  in.node = 4;
  // The session isn't local, so com_port is filled in as 1 while port_speed, which has no such
  // fallback, stays null.
  const std::string door32 = explain_json(explain(in));
  EXPECT_NE(door32.find("\"com_port\":1,\"connect_speed\":19200,\"port_speed\":null,\"node\":4,"),
            std::string::npos)
      << door32;
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// The rows of a long file are given out as they are made, in pieces of about 64 KiB, and
// together they are the whole text.
TEST(ExplainText, ALongFileIsWrittenInPieces) {
  ExplainInput in = input(Layout::kDoor32);
  while (in.lines.size() < 20000) in.lines.push_back("x");
  const Explanation e = explain(in);
  std::vector<std::size_t> sizes;
  std::string joined;
  write_explain_text(e, "\n", [&](std::string_view piece) {
    sizes.push_back(piece.size());
    joined += piece;
  });
  EXPECT_EQ(joined, explain_text(e, "\n"));
  EXPECT_GT(joined.size(), 400000u);
  ASSERT_GT(sizes.size(), 5u);
  for (std::size_t size : sizes) EXPECT_LE(size, 65536u + 100u);
}

}  // namespace
}  // namespace doorutil
