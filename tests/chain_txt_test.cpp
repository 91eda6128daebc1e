// CHAIN.TXT: its lines read as DOS text (line ends, Ctrl-Z, NUL, long lines, byte order marks,
// pieces), the fields in file order, the ANSI line, the integer rule, and the file rewritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chain_lines.h"
#include "chain_parse.h"
#include "doorutil/dos_text.h"
#include "doorutil/drop_file.h"
#include "read_cases.h"
#include "warning_cases.h"

namespace doorutil {
namespace {

using testing_support::ChainParse;
using testing_support::parse_chain;

using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::split_dos;

Record parse_ok(std::string_view bytes) {
  ChainParse parse = parse_chain(bytes, "CITY", "chain.txt");
  EXPECT_TRUE(parse.record.ok());
  if (!parse.record.ok()) return {};
  return *parse.record;
}

TEST(ChainReader, FieldsInFileOrder) {
  const Record r = parse_ok(join_lines(chain_lines(), "\r\n"));
  EXPECT_EQ(r.user_number, 7);
  EXPECT_EQ(r.alias, "Bob");
  EXPECT_EQ(r.real_name, "Robert Smith");
  EXPECT_EQ(r.last_logon, "09/26/93");
  EXPECT_EQ(r.security, 50);
  EXPECT_EQ(r.seconds_left, 3540);  // whole seconds; the line itself is kept as read
  EXPECT_EQ(r.connect_speed, 2400);
  EXPECT_EQ(r.com_port, "1");
  EXPECT_EQ(r.board_name, "Tower BBS");
  EXPECT_EQ(r.parity, "N81");
  EXPECT_EQ(r.port_speed, 2400);
  EXPECT_EQ(r.network_node, "1");
  EXPECT_EQ(r.city, "CITY");
}

TEST(ChainReader, LineEndsAndCarriageReturns) {
  const auto lines = chain_lines();
  const Record dos = parse_ok(join_lines(lines, "\r\n"));
  EXPECT_EQ(parse_ok(join_lines(lines, "\n")), dos);
  EXPECT_EQ(parse_ok(join_lines(lines, "\r\r\n")), dos);
  // A carriage return is dropped wherever it stands.
  EXPECT_EQ(parse_ok(join_lines(chain_lines({{22, "To\rwer \rBBS\r"}}), "\n")).board_name,
            "Tower BBS");
  // A last line without its line end counts.
  std::string no_end = join_lines(lines, "\r\n");
  no_end.resize(no_end.size() - 2);
  EXPECT_EQ(parse_ok(no_end), dos);
}

TEST(ChainReader, CtrlZEndsTheText) {
  auto lines = chain_lines();
  std::string text = join_lines(lines, "\r\n");
  const Record whole = parse_ok(text + "\x1A" + "garbage\r\n");
  EXPECT_EQ(whole, parse_ok(text));
  // Inside line 31: that line ends there and line 32 is empty.
  std::string cut =
      join_lines({lines.begin(), lines.begin() + 30}, "\r\n") + "24\x1A" + "00\r\n1\r\n";
  const Record r = parse_ok(cut);
  EXPECT_EQ(r.port_speed, 24);
  EXPECT_EQ(r.network_node, "");
}

// A Ctrl-Z ends the text also where the rest of a line is being skipped: after a NUL, or past
// the characters kept of a long line. Stale bytes after the end mark never become lines.
TEST(ChainReader, CtrlZEndsTheTextWhileALineIsSkipped) {
  const auto lines = chain_lines();
  const std::string head = join_lines({lines.begin(), lines.begin() + 30}, "\r\n");
  const std::string stale = "\r\n9600\r\n1\r\n";
  for (const std::string& line31 : {std::string("24\0"
                                                "00\x1A"
                                                "99",
                                                7),
                                    std::string(kMaxLineLength + 10, '2') + "\x1A"
                                                                            "9"}) {
    const std::string bytes = head + line31 + stale;
    // Whole, and one byte at a time.
    for (std::size_t piece : {bytes.size(), std::size_t{1}}) {
      DosTextReader text(kChainLines);
      for (std::size_t i = 0;
           i < bytes.size() && text.feed(std::string_view(bytes).substr(i, piece)); i += piece) {
      }
      text.finish();
      EXPECT_EQ(text.line_count(), 31);
      EXPECT_EQ(text.line(30), line31.substr(0, std::min(line31.find('\0'), kMaxLineLength)));
      EXPECT_EQ(text.line(31), "");
    }
  }
}

TEST(ChainReader, NulEndsTheFieldText) {
  std::string line = std::string("Tower") + '\0' + "hidden";
  const Record r = parse_ok(join_lines(chain_lines({{22, line}}), "\n"));
  EXPECT_EQ(r.board_name, "Tower");
  EXPECT_EQ(r.sysop_name, "Jane");
}

TEST(ChainReader, LongLinesAreKeptUpToTheLimitAndNeverSpill) {
  const std::string wide = "   1234567890";  // wider than the DOS-era field: kept whole
  const std::string huge(kMaxLineLength + 100000, 'x');
  const Record r = parse_ok(join_lines(chain_lines({{7, wide}, {22, huge}}), "\n"));
  EXPECT_EQ(r.gold, wide);
  EXPECT_EQ(r.board_name, std::string(kMaxLineLength, 'x'));
  EXPECT_EQ(r.sysop_name, "Jane");
}

TEST(ChainReader, ShortFiles) {
  auto lines = chain_lines();
  for (std::size_t count : {30u, 31u}) {
    const Record r = parse_ok(join_lines({lines.begin(), lines.begin() + count}, "\n"));
    EXPECT_EQ(r.parity, "N81");
    EXPECT_EQ(r.port_speed, count == 31 ? 2400 : 0);
    EXPECT_EQ(r.network_node, "");
  }
  for (std::size_t count : {0u, 1u, 29u}) {
    ChainParse parse = parse_chain(join_lines({lines.begin(), lines.begin() + count}, "\n"), "CITY",
                                   "in/chain.txt");
    ASSERT_FALSE(parse.record.ok());
    EXPECT_EQ(parse.record.failure().kind, FailureKind::kTooFewLines);
    EXPECT_EQ(parse.record.failure().subject, "in/chain.txt");
    EXPECT_EQ(parse.record.failure().count, count);
  }
  // A lone line end is one empty line; an empty file has none.
  EXPECT_EQ(parse_chain("\r\n", "", "f").record.failure().count, 1u);
  EXPECT_EQ(parse_chain("", "", "f").record.failure().count, 0u);
  EXPECT_EQ(parse_chain("\x1A\n\n", "", "f").record.failure().count, 0u);
}

TEST(ChainReader, StopsAfterLine32) {
  DosTextReader text(kChainLines);
  EXPECT_FALSE(text.feed(join_lines(chain_lines(), "\n") + "33rd\n"));
  EXPECT_FALSE(text.feed("more\n"));
  text.finish();
  EXPECT_EQ(text.line_count(), kChainLines);
  EXPECT_EQ(text.line(31), "1");
}

TEST(ChainReader, FedInPiecesGivesTheSameLines) {
  const std::string bytes =
      join_lines(chain_lines({{22, std::string(kMaxLineLength + 10, 'y')}}), "\r\n");
  DosTextReader whole(kChainLines);
  whole.feed(bytes);
  whole.finish();
  DosTextReader pieces(kChainLines);
  for (char c : bytes) pieces.feed(std::string_view(&c, 1));
  pieces.finish();
  ASSERT_EQ(pieces.line_count(), whole.line_count());
  for (int i = 0; i < whole.line_count(); ++i) EXPECT_EQ(pieces.line(i), whole.line(i)) << i;
}

// Feeds `bytes` one byte at a time, the hardest split for the byte order mark.
DosTextReader bytewise(std::string_view bytes) {
  DosTextReader text(kChainLines);
  for (char c : bytes) text.feed(std::string_view(&c, 1));
  text.finish();
  return text;
}

TEST(ChainReader, ByteOrderMarks) {
  const std::string text = join_lines(chain_lines(), "\r\n");
  const Record plain = parse_ok(text);
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF" + text), plain);  // skipped, once
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF\xEF\xBB\xBF" + text).user_number, 0);
  const DosTextReader split = bytewise("\xEF\xBB\xBF" + text);
  EXPECT_EQ(split.line_count(), 32);
  EXPECT_EQ(split.line(0), "7");
  EXPECT_FALSE(split.utf16());
  // Only a whole mark at the very start counts; a line that starts like one is text.
  EXPECT_EQ(bytewise("\xEF\xBB" + text).line(0),
            "\xEF\xBB"
            "7");
  EXPECT_EQ(bytewise("7\r\n\xEF\xBB\xBF" + text).line(1),
            "\xEF\xBB\xBF"
            "7");
  for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
    const ChainParse parse = parse_chain(mark + text, "CITY", "in/CHAIN.TXT");
    ASSERT_FALSE(parse.record.ok());
    EXPECT_EQ(parse.record.failure().kind, FailureKind::kUtf16);
    EXPECT_EQ(parse.record.failure().subject, "in/CHAIN.TXT");
    EXPECT_TRUE(bytewise(mark + text).utf16());
    EXPECT_TRUE(bytewise(mark).utf16());
  }
  // UTF-16 without a mark: two ASCII characters (CR and LF included) in either byte order, also
  // after a UTF-8 mark, so a file whose first line is one digit is caught too.
  for (const std::string& start : {std::string("7\0\r\0", 4),
                                   std::string("\0"
                                               "7\0\r",
                                               4),
                                   std::string("1\0"
                                               "2\0",
                                               4),
                                   std::string("\xEF\xBB\xBF"
                                               "A\0B\0",
                                               7),
                                   std::string("\0\n\0"
                                               "x",
                                               4)}) {
    EXPECT_TRUE(bytewise(start + "\n\0").utf16()) << testing::PrintToString(start);
    const ChainParse parse = parse_chain(start + text, "CITY", "chain.txt");
    ASSERT_FALSE(parse.record.ok());
    EXPECT_EQ(parse.record.failure().kind, FailureKind::kUtf16);
  }
  // Any other NUL ends its line's text, as boards that write whole C buffers need.
  for (const std::string& start : {std::string("7\0\r\n", 4), std::string("7\0\0\0", 4),
                                   std::string("\0\0"
                                               "7\0",
                                               4),
                                   std::string("\x01\0"
                                               "7\0",
                                               4),
                                   std::string("7\0\x80\0", 4)}) {
    const DosTextReader r = bytewise(start + "\r\n" + text);
    EXPECT_FALSE(r.utf16()) << testing::PrintToString(start);
  }
  // Files shorter than a mark are read as text.
  EXPECT_EQ(bytewise("7").line_count(), 1);
  EXPECT_EQ(bytewise("\xEF").line(0), "\xEF");
  EXPECT_EQ(bytewise("").line_count(), 0);
}

TEST(ChainReader, CallerAnsiFromLine14) {
  for (auto [line14, ansi] : {std::pair{"1", true},
                              {"10", true},
                              {"0", false},
                              {"", false},
                              {" 1", false},
                              {"Y", false}}) {
    EXPECT_EQ(parse_chain(join_lines(chain_lines({{14, line14}}), "\n"), "", "f").caller_ansi, ansi)
        << "line 14: '" << line14 << "'";
  }
  // Known even when the file is refused as too short.
  auto lines = chain_lines({{14, "1"}});
  ChainParse parse = parse_chain(join_lines({lines.begin(), lines.begin() + 20}, "\n"), "", "f");
  EXPECT_FALSE(parse.record.ok());
  EXPECT_TRUE(parse.caller_ansi);
}

struct IntegerCase {
  const char* text;
  std::int16_t capped16;
  std::int64_t whole;
};

TEST(IntegerValue, LeadingSpaceSignAndDigits) {
  // The 16-bit value is capped at the range's ends, never wrapped: 70000 is 32767, not 4464.
  for (const IntegerCase& c : {IntegerCase{"042", 42, 42},
                               {"", 0, 0},
                               {"abc", 0, 0},
                               {" \t\v\f-5", -5, -5},
                               {"+7", 7, 7},
                               {"12x3", 12, 12},
                               {"- 5", 0, 0},
                               {"32767", 32767, 32767},
                               {"32768", 32767, 32768},
                               {"38400", 32767, 38400},
                               {"70000", 32767, 70000},
                               {"-32768", -32768, -32768},
                               {"-32769", -32768, -32769},
                               {"0000000000000000000000000000000000000042", 42, 42},
                               {"99999999999999999999999", 32767, INT64_MAX},
                               {"-9223372036854775808", -32768, INT64_MIN},
                               {"-99999999999999999999", -32768, INT64_MIN},
                               {"9223372036854775807", 32767, INT64_MAX}}) {
    EXPECT_EQ(integer_value16(c.text), c.capped16) << c.text;
    EXPECT_EQ(integer_value(c.text), c.whole) << c.text;
  }
}

// Without /X the chosen name is the real name, and both names are padded to 40: CHAIN.TXT gets
// them swapped, as WWIV's own doors expect. With /X they are kept as read.
TEST(NameChoice, SwapsPaddedNamesUnlessTheAliasIsKept) {
  const Record r = parse_ok(join_lines(chain_lines(), "\n"));
  EXPECT_EQ(r.alias, "Bob");  // read as the file has them
  EXPECT_EQ(r.real_name, "Robert Smith");
  DropOptions choice;
  const DropValues swapped = derive_values(r, choice);
  EXPECT_EQ(swapped.chosen, "Robert Smith" + std::string(28, ' '));
  EXPECT_EQ(swapped.other, "Bob" + std::string(37, ' '));
  EXPECT_EQ(swapped.chosen_as_read, "Robert Smith");
  EXPECT_EQ(swapped.alias_name, "Bob");
  EXPECT_EQ(swapped.real_name, "Robert Smith");
  const auto lines = testing_support::split_dos(render(Layout::kChain, swapped));
  EXPECT_EQ(lines.at(1), "Robert Smith" + std::string(28, ' '));
  EXPECT_EQ(lines.at(2), "Bob" + std::string(37, ' '));
  DropOptions alias;
  alias.run.alias = true;
  const DropValues kept = derive_values(r, alias);
  EXPECT_EQ(kept.chosen, "Bob");
  EXPECT_EQ(kept.other, "Robert Smith");
  EXPECT_EQ(kept.alias_name, "Bob");
  EXPECT_EQ(kept.real_name, "Robert Smith");
  // A name longer than the width stays whole.
  const std::string long_name(45, 'n');
  EXPECT_EQ(derive_values(parse_ok(join_lines(chain_lines({{3, long_name}}), "\n")), choice).chosen,
            long_name);
}

// Rewritten, CHAIN.TXT keeps every line as read but the names and the numbers of 16 bits.
TEST(ChainWriter, ThirtyTwoDosLinesWithPlainIntegers) {
  const std::vector<std::string> read = chain_lines({{1, "042"}, {11, "none"}});
  const Record r = parse_ok(join_lines(read, "\n"));
  auto expected = chain_lines({{1, "42"}, {11, "0"}});
  DropOptions alias;
  alias.run.alias = true;
  alias.input_lines = &read;
  EXPECT_EQ(render(Layout::kChain, derive_values(r, alias)), join_lines(expected, "\r\n"));
  // From the record alone, as from another layout, the seconds left are whole.
  alias.input_lines = nullptr;
  expected[15] = "3540";
  EXPECT_EQ(render(Layout::kChain, derive_values(r, alias)), join_lines(expected, "\r\n"));
}

// Written with the name choice made and read back, CHAIN.TXT gives the record with its names
// swapped and padded; with /X, the very same record.
TEST(ChainWriter, ReadingBackWhatWasWrittenGivesTheSameRecord) {
  const std::vector<std::string> read = chain_lines({{1, "-0"}, {7, "  99999"}, {30, "E7"}});
  const Record r = parse_ok(join_lines(read, "\n"));
  Record swapped = r;
  swapped.alias = padded_name(r.real_name);
  swapped.real_name = padded_name(r.alias);
  DropOptions choice;
  choice.input_lines = &read;
  EXPECT_EQ(parse_ok(render(Layout::kChain, derive_values(r, choice))), swapped);
  DropOptions alias;
  alias.input_lines = &read;
  alias.run.alias = true;
  EXPECT_EQ(parse_ok(render(Layout::kChain, derive_values(r, alias))), r);
}

TEST(ChainWriter, ControlCharactersBeforeANumberAreSpaces) {
  // A tab, vertical tab or form feed before a number is white space to every integer rule: as a
  // space the door reads the board's number; as "?" it would read 0. Elsewhere it is "?".
  const std::vector<std::string> read = chain_lines({{1, "\t7"},
                                                     {5, "\f33"},
                                                     {9, "\v80"},
                                                     {20, "\t 2400"},
                                                     {2, "\tBob"},
                                                     {11, "5\t0"},
                                                     {16, "\f"}});
  const Record r = parse_ok(join_lines(read, "\r\n"));
  DropOptions alias;
  alias.input_lines = &read;
  alias.run.alias = true;
  const std::string text = render(Layout::kChain, derive_values(r, alias));
  const std::vector<std::string> lines = split_dos(text);
  EXPECT_EQ(lines[0], "7");  // always written from the record
  EXPECT_EQ(lines[4], " 33");
  EXPECT_EQ(lines[8], " 80");
  EXPECT_EQ(lines[19], "  2400");
  EXPECT_EQ(lines[1], "?Bob");
  EXPECT_EQ(lines[10], "5");  // the number only, as the integer rule reads it
  EXPECT_EQ(lines[15], "?");  // white space alone is no number
  const Record again = parse_ok(text);
  EXPECT_EQ(again.user_number, 7);
  EXPECT_EQ(again.columns, 80);
  EXPECT_EQ(again.connect_speed, 2400);
}

}  // namespace
}  // namespace doorutil

namespace doorutil::cases {
namespace {

// Each line by its rule, read from the sample lines with some changed.
INSTANTIATE_TEST_SUITE_P(
    ChainTxt, Reads,
    ::testing::Values(Case{"chain exact", L::kChain, {{2, " Bob  "}}, names, " Bob  |Robert Smith"},
                      Case{"chain 1", L::kChain, {{14, "1"}}, ansi, "ansi"},
                      Case{"chain has no node", L::kChain, {}, node, "0"}),
    ByIndex());

// What --explain warns of, raised by one input and not by one just under its limit.
INSTANTIATE_TEST_SUITE_P(
    ChainTxt, Warns,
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
        WarningCase{"a fraction only on chain 16",
                    L::kChain,
                    {{16, "12.5.1"}},
                    {{16, " 12.5 "}},
                    "line 16: not a number"},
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
                    "local from line 20"}),
    ByIndex());

}  // namespace
}  // namespace doorutil::cases
