// Explaining a drop file, from its lines alone: every warning raised by one input and not by
// one just under its limit, the rows, the values and the JSON texts.
#include "doorutil/explain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout_samples.h"

namespace doorutil {
namespace {

ExplainInput input(Layout layout, const std::map<int, std::string>& changes = {},
                   std::size_t lines = 0) {
  ExplainInput in;
  in.run.from = layout;
  in.path = "x";
  std::vector<std::string> sample = testing_support::sample_lines(layout);
  for (const auto& [line, text] : changes) sample.at(static_cast<std::size_t>(line - 1)) = text;
  if (lines > 0) sample.resize(lines);
  in.lines = sample;
  in.crlf_lines = static_cast<int>(in.lines.size());
  in.today = Date{2026, 12, 22};
  in.clock = 1797897600;  // 2026-12-22T00:00:00Z
  return in;
}

std::vector<std::string> warnings(const ExplainInput& in) {
  return explain(in).warnings;
}

struct WarningCase {
  const char* what;
  Layout layout;
  std::map<int, std::string> raises;  // lines that raise the warning
  std::map<int, std::string> under;   // the same lines just under its limit
  const char* warning;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.what;
}

class Warns : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warns, OneInputRaisesItAndOneJustUnderDoesNot) {
  const WarningCase& c = GetParam();
  EXPECT_EQ(warnings(input(c.layout, c.raises)), std::vector<std::string>{c.warning});
  EXPECT_EQ(warnings(input(c.layout, c.under)), std::vector<std::string>{});
}

const std::string n(std::size_t count) {
  return std::string(count, 'n');
}

using L = Layout;
INSTANTIATE_TEST_SUITE_P(
    Checks, Warns,
    ::testing::Values(
        WarningCase{"chain alias over 32",
                    L::kChain,
                    {{2, n(33)}},
                    {{2, n(32)}},
                    "line 2: 33 bytes; OpenDoors reads 32, and a 33rd shifts every later "
                    "field"},
        WarningCase{"chain real name over 32",
                    L::kChain,
                    {{3, n(33)}},
                    {{3, n(32)}},
                    "line 3: 33 bytes; OpenDoors reads 32, and a 33rd shifts every later "
                    "field"},
        WarningCase{"door32 name over 32",
                    L::kDoor32,
                    {{7, n(40)}},
                    {{7, n(32)}},
                    "line 7: 40 bytes; OpenDoors reads 32, and a 33rd shifts every later "
                    "field"},
        WarningCase{"doorsys name over 35",
                    L::kDoorSys,
                    {{10, n(36)}},
                    {{10, n(35)}},
                    "line 10: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"doorsys alias over 35",
                    L::kDoorSys,
                    {{36, n(36)}},
                    {{36, n(35)}},
                    "line 36: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"doorsys path over 77",
                    L::kDoorSys,
                    {{34, n(78)}},
                    {{34, n(77)}},
                    "line 34: 78 bytes; door kits read 77 of it into an 80-byte buffer"},
        WarningCase{"callinfo name over 35",
                    L::kCallinfo,
                    {{1, n(36)}},
                    {{1, n(35)}},
                    "line 1: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"dorinfo name over 16",
                    L::kDorinfo,
                    {{7, "ANNABEL"}, {8, "LEE-JONES"}},
                    {{7, "ANNABEL"}, {8, "LEE-JONE"}},
                    "line 7: 17 bytes; OpenDoors keeps 16 of the user's name"},
        WarningCase{"trailing spaces",
                    L::kDoorSys,
                    {{36, "Annie "}},
                    {{36, " Annie"}},
                    "line 36: trailing spaces on the name; door kits that compare names will "
                    "not match"},
        WarningCase{
            "not a number", L::kDoorSys, {{15, "40x"}}, {{15, " +40  "}}, "line 15: not a number"},
        WarningCase{"an empty number", L::kDoor32, {{8, ""}}, {{8, "0"}}, "line 8: not a number"},
        WarningCase{"a fraction only on chain 16",
                    L::kChain,
                    {{16, "12.5.1"}},
                    {{16, " 12.5 "}},
                    "line 16: not a number"},
        WarningCase{"negative time",
                    L::kDoor32,
                    {{9, "-1"}},
                    {{9, "1"}},
                    "line 9: a negative time left; the door ends at once"},
        WarningCase{"no time",
                    L::kDorinfo,
                    {{12, "0"}},
                    {{12, "1"}},
                    "line 12: no time left; the door ends at once"},
        WarningCase{"com port 10",
                    L::kDoorSys,
                    {{1, "COM10:"}},
                    {{1, "COM9:"}},
                    "line 1: COM port 10; OpenDoors reads one digit"},
        WarningCase{"dorinfo com port 10",
                    L::kDorinfo,
                    {{4, "COM12"}},
                    {{4, "COM9"}},
                    "line 4: COM port 12; OpenDoors reads one digit"},
        WarningCase{"callinfo com port 10",
                    L::kCallinfo,
                    {{29, "COM10"}},
                    {{29, "COM3"}},
                    "line 29: COM port 10; OpenDoors reads one digit"},
        WarningCase{"chain local on 21 only",
                    L::kChain,
                    {{21, "KB"}},
                    {{20, "KB"}, {21, "KB"}},
                    "line 20: not KB, though line 21 marks the session local; OpenDoors takes "
                    "local from line 20"},
        WarningCase{"chain local on 15 only",
                    L::kChain,
                    {{15, "0"}},
                    {{15, "0"}, {20, "KB"}},
                    "line 20: not KB, though line 15 marks the session local; OpenDoors takes "
                    "local from line 20"},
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
                    "line 6: 34 bytes; OpenDoors reads 32, and a 33rd shifts every later field"},
        WarningCase{"doorsys padded sysop",
                    L::kDoorSys,
                    {{35, "Sy Sop" + std::string(72, ' ') + "x"}},
                    {{35, "Sy Sop" + std::string(70, ' ') + "x"}},
                    "line 35: 79 bytes; door kits read 77 of it into an 80-byte buffer"},
        WarningCase{"doorsys name a kit keeps",
                    L::kDoorSys,
                    {{10, n(36)}},
                    {{10, " " + n(34)}},
                    "line 10: 36 bytes; OpenDoors keeps 35 of the user's name"},
        WarningCase{"callinfo date of birth is no number",
                    L::kCallinfo,
                    {{30, "03/14/6O"}},
                    {{30, "03/14/60"}},
                    "line 30: not a number"},
        WarningCase{"callinfo age is a number",
                    L::kCallinfo,
                    {{30, "66 years"}},
                    {{30, "03/14/1960 "}},
                    "line 30: not a number"},
        WarningCase{"bbsdev version without a major number",
                    L::kBbsdev,
                    {{1, "v1"}},
                    {{1, "1.9"}},
                    "line 1: no major version; read as version 1"},
        WarningCase{"bbsdev unknown connection",
                    L::kBbsdev,
                    {{2, "telnet"}},
                    {{2, "fossil"}},
                    "line 2: not a connection type; read as standard input and output"},
        WarningCase{"bbsdev socket without a number",
                    L::kBbsdev,
                    {{3, ""}},
                    {{3, "0"}},
                    "line 3: a socket without its descriptor; read as standard input and output"},
        WarningCase{"bbsdev logoff not RFC 3339",
                    L::kBbsdev,
                    {{11, "2026-12-22 01:00:00Z"}},
                    {{11, ""}},
                    "line 11: not an RFC 3339 time; read as no limit"},
        WarningCase{"bbsdev logoff past",
                    L::kBbsdev,
                    {{11, "2026-12-22T00:00:00Z"}},
                    {{11, "2026-12-22T00:00:01Z"}},
                    "line 11: a logoff time already past; the door ends at once"},
        WarningCase{"bbsdev yes or no",
                    L::kBbsdev,
                    {{9, "yes"}},
                    {{9, "y"}},
                    "line 9: not Y or N; read as N"},
        WarningCase{"bbsdev local display",
                    L::kBbsdev,
                    {{19, ""}},
                    {{19, "Y"}},
                    "line 19: not Y or N; read as N"},
        WarningCase{"bbsdev empty character set",
                    L::kBbsdev,
                    {{12, " "}},
                    {{12, "UTF-8"}},
                    "line 12: no character set; read as IBM437"},
        WarningCase{"doorsys port without colon",
                    L::kDoorSys,
                    {{1, "COM2"}},
                    {{1, "COM0:"}},
                    "line 1: no colon after the port; OpenDoors then takes the short DoorWay "
                    "form"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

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

TEST(Explain, JsonTextsAndLocalSessions) {
  EXPECT_EQ(json_string("Jos\xC3\xA9"), "\"Jos\xC3\xA9\"");  // UTF-8 stays
  // Three- and four-byte characters are UTF-8 too; a lone lead byte is not.
  EXPECT_EQ(json_string("\xE2\x82\xAC \xF0\x9F\x98\x80"), "\"\xE2\x82\xAC \xF0\x9F\x98\x80\"");
  EXPECT_EQ(json_string("\xE2\x82"), "\"\xCE\x93\xC3\xA9\"");
  EXPECT_EQ(json_string("\xF0\x9F\x98"), "\"\xE2\x89\xA1\xC6\x92\xC3\xBF\"");
  EXPECT_EQ(json_string("REN\xC9 \x82t\xE9"), "\"REN\xE2\x95\x94 \xC3\xA9t\xCE\x98\"");  // CP437
  EXPECT_EQ(json_string("a\"b\\c\x01\x1F"), "\"a\\\"b\\\\c\\u0001\\u001F\"");
  ExplainInput in = input(Layout::kChain, {{20, "KB"}, {21, "KB"}, {2, "Bob   "}, {5, " 25x"}});
  const std::string json = explain_json(explain(in));
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(json.find('\n'), json.size() - 1);
  EXPECT_NE(json.find("\"local\":true,\"com_port\":null,\"connect_speed\":null,"
                      "\"port_speed\":null,\"node\":1,\"user_number\":7,\"alias\":\"Bob   \","
                      "\"real_name\":\"Robert Smith\",\"age\":25,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"city\":null,\"phone\":null,\"password\":null,\"comm_type\":null"),
            std::string::npos);
  EXPECT_TRUE(json.ends_with(
      "\"warnings\":[\"line 2: trailing spaces on the name; door kits that compare names will "
      "not match; /K writes it without\",\"line 5: not a number\"]}\n"))
      << json;
  // DOOR32.SYS without a port: COM1; a node read from the file.
  in = input(Layout::kDoor32);
  in.node = 4;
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
