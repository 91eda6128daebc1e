// Colours as pure functions: the ANSI table, a screen attribute as SGR and as a Windows console
// attribute.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doorutil/console.h"

namespace doorutil {
namespace {

// The three numbers are PC text colours, where 1 is blue and 4 is red, while SGR counts red as 1
// and blue as 4. That is why fore 4 pairs with 31 and fore 1 with 34 in the rows below.
struct AnsiCase {
  int fore, back, blink;
  const char* entry;  // with "%s" where the text goes
};

// Puts the text in place of the first "%s" only. An entry without "%s" makes find return npos, and
// replace then throws std::out_of_range.
std::string expand(const char* entry, std::string_view text) {
  std::string s = entry;
  return s.replace(s.find("%s"), 2, text);
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// AnsiCase. A failing row is then shown as its three numbers.
void PrintTo(const AnsiCase& c, std::ostream* os) {
  *os << c.fore << "," << c.back << "," << c.blink;
}

class AnsiTable : public ::testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiTable, EntryWrapsTheText) {
  const AnsiCase& c = GetParam();
  // The percent signs in the text must come out untouched, which would fail if the text were ever
  // treated as a format string.
  const auto got = get_ansi_text(c.fore, c.back, c.blink, "Hi %d 100%");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, expand(c.entry, "Hi %d 100%"));
}

// The strings are compared whole, so parameter order counts. For 2 on 5 blinking: 0, 5 for blink,
// 32 for green, 45 for the background; after the text come 40, the background again and the reset.
INSTANTIATE_TEST_SUITE_P(
    Entries, AnsiTable,
    ::testing::Values(
        // Black background: 0, then 1 if bright, 5 if blinking, and the colour unless grey.
        AnsiCase{0, 0, 0, "\x1B[0;30m%s\x1B[0m"}, AnsiCase{7, 0, 0, "\x1B[0m%s\x1B[0m"},
        AnsiCase{7, 0, 1, "\x1B[0;5m%s\x1B[0m"}, AnsiCase{15, 0, 0, "\x1B[0;1m%s\x1B[0m"},
        AnsiCase{15, 0, 1, "\x1B[0;1;5m%s\x1B[0m"}, AnsiCase{12, 0, 1, "\x1B[0;1;5;31m%s\x1B[0m"},
        AnsiCase{4, 0, 1, "\x1B[0;5;31m%s\x1B[0m"}, AnsiCase{4, 0, 0, "\x1B[0;31m%s\x1B[0m"},
        AnsiCase{1, 0, 0, "\x1B[0;34m%s\x1B[0m"}, AnsiCase{6, 0, 0, "\x1B[0;33m%s\x1B[0m"},
        AnsiCase{8, 0, 0, "\x1B[0;1;30m%s\x1B[0m"},
        // Coloured background: every rule for the leading parameters, grey included.
        AnsiCase{0, 1, 0, "\x1B[0;30;44m%s\x1B[40m\x1B[44m\x1B[0m"},
        AnsiCase{7, 4, 0, "\x1B[0;37;41m%s\x1B[40m\x1B[41m\x1B[0m"},
        AnsiCase{15, 7, 0, "\x1B[1;37;47m%s\x1B[40m\x1B[47m\x1B[0m"},
        AnsiCase{2, 5, 1, "\x1B[0;5;32;45m%s\x1B[40m\x1B[45m\x1B[0m"},
        AnsiCase{9, 2, 1, "\x1B[0;1;5;34;42m%s\x1B[40m\x1B[42m\x1B[0m"},
        AnsiCase{8, 3, 1, "\x1B[1;5;30;46m%s\x1B[40m\x1B[46m\x1B[0m"},
        AnsiCase{14, 6, 0, "\x1B[1;33;43m%s\x1B[40m\x1B[43m\x1B[0m"}));

TEST(AnsiTableRange, OutOfRangeValuesPrintNothing) {
  // The first six rows each break one bound by one step, just below or just above it; the last
  // breaks all three at once.
  for (auto [f, b, k] : {std::tuple{-1, 0, 0},
                         {16, 0, 0},
                         {0, 8, 0},
                         {0, -1, 0},
                         {0, 0, 2},
                         {0, 0, -1},
                         {200, 200, 200}}) {
    EXPECT_FALSE(get_ansi_text(f, b, k, "x").has_value()) << f << "," << b << "," << k;
  }
}

TEST(AnsiTableRange, EveryInRangeEntryIsDistinctAndWellFormed) {
  std::set<std::string> seen;
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      for (int k = 0; k < 2; ++k) {
        // The bar occurs in no escape sequence, so counting it below shows that the text is placed
        // exactly once.
        const auto entry = get_ansi_text(f, b, k, "|");
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->rfind("\x1B[", 0), 0u);
        EXPECT_TRUE(entry->ends_with("\x1B[0m"));
        EXPECT_EQ(std::count(entry->begin(), entry->end(), '|'), 1);
        seen.insert(*entry);
      }
    }
  }
  // 16 foregrounds by 8 backgrounds by 2 blink states make 256; two equal entries would merge in
  // the set and lower the count.
  EXPECT_EQ(seen.size(), 256u);
}

TEST(ScreenAttr, KeepsOnlyTheBitsTheConsoleUses) {
  EXPECT_EQ(ScreenAttr::from(4, 0, 1), (ScreenAttr{4, 0, true}));
  // 20 is 16 + 4 and keeps 4, 9 is 8 + 1 and keeps 1. Blink is not masked to its low bit: 2 still
  // counts as on.
  EXPECT_EQ(ScreenAttr::from(20, 9, 2), (ScreenAttr{4, 1, true}));
  EXPECT_EQ(ScreenAttr::from(15, 7, 0), (ScreenAttr{15, 7, false}));
  // All bits of -1 are set, so the masks leave the highest values, 15 and 7.
  EXPECT_EQ(ScreenAttr::from(-1, -1, 0), (ScreenAttr{15, 7, false}));
}

TEST(ScreenSgr, RendersTheAttribute) {
  // Unlike the table's entries, the background is written even when black, as 40, and bright
  // colours use 90 to 97 instead of parameter 1.
  EXPECT_EQ(screen_sgr({4, 0, true}), "\x1B[0;5;31;40m");
  EXPECT_EQ(screen_sgr({4, 0, false}), "\x1B[0;31;40m");
  EXPECT_EQ(screen_sgr({15, 7, false}), "\x1B[0;97;47m");
  EXPECT_EQ(screen_sgr({9, 3, false}), "\x1B[0;94;46m");
  EXPECT_EQ(screen_sgr({7, 0, false}), "\x1B[0;37;40m");
  // 8 to 15 are the bright forms, dark grey included.
  EXPECT_EQ(screen_sgr({8, 0, false}), "\x1B[0;90;40m");
  EXPECT_EQ(screen_sgr({12, 0, true}), "\x1B[0;5;91;40m");
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

TEST(ConsoleAttribute, ForegroundOrBackgroundShiftedFourBlinkDropped) {
  struct Case {
    int fore, back, blink, attribute;
  };
  // The background fills the high digit: 9 on 2 gives 2 * 16 + 9 = 0x29, the same with or without
  // blink.
  for (const Case c : {Case{7, 0, 0, 0x07},
                       {4, 0, 1, 0x04},
                       {12, 0, 0, 0x0C},
                       {8, 0, 0, 0x08},
                       {15, 7, 0, 0x7F},
                       {0, 1, 0, 0x10},
                       {9, 2, 1, 0x29},
                       {6, 4, 0, 0x46},
                       // Only the low four and three bits count, as on the PC screen.
                       {4 + 128, 0, 0, 0x04},
                       {20, 9, 2, 0x14}}) {
    EXPECT_EQ(console_attribute(ScreenAttr::from(c.fore, c.back, c.blink)), c.attribute)
        << c.fore << "," << c.back << "," << c.blink;
  }
}

}  // namespace
}  // namespace doorutil
