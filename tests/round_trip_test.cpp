// The properties of converting between layouts, on records from ordinary boards: every layout
// written reads back as itself, and a value goes through any layout that carries it unchanged.
#include "round_trip.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "chain_parse.h"

namespace doorutil {
namespace {

using testing_support::ChainParse;
using testing_support::parse_chain;

using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::Switches;

constexpr Date kToday{2026, 12, 22};

// Ordinary records, and ones with what readers trim or cut.
std::vector<std::map<int, std::string>> boards() {
  return {
      {},
      {{14, "1"}, {20, "KB"}, {21, "KB"}, {15, "0"}},  // local, ANSI
      {{15, "0"}},                                     // local on line 15 only
      {{2, "Dark  Knight  "}, {3, "mary-kate o'hara   "}, {22, "Tower BBS  "}, {30, "E71"}},
      {{2, std::string(40, 'a') + " b"}, {3, "Maximilian Alexander Konstantin von Habsburg"}},
      {{3, "Jos\xC3\xA9 \x1B[31m"}, {17, "C:\\GF\\"}, {31, "0"}, {16, "-5"}},
  };
}

std::vector<Switches> switch_sets() {
  std::vector<Switches> sets;
  for (int i = 0; i < 16; ++i) {
    sets.push_back({(i & 1) != 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0 ? 12 : 0});
  }
  return sets;
}

Record record_of(const std::map<int, std::string>& changes) {
  ChainParse parse = parse_chain(join_lines(chain_lines(changes), "\r\n"),
                                 std::string(Placeholders::kDefaultCity), "chain.txt");
  EXPECT_TRUE(parse.record.ok());
  return parse.record.ok() ? *parse.record : Record{};
}

TEST(RoundTrip, EveryLayoutWrittenReadsBackAsItself) {
  for (const auto& changes : boards()) {
    for (const Switches& s : switch_sets()) {
      const Record r = record_of(changes);
      for (Layout kind : doorutil::kLayouts) {
        // CHAIN.TXT's name choice swaps the names on every pass but with /X or with /K.
        if (kind == Layout::kChain && s.alias == s.kit) continue;
        const auto differs = testing_support::rewrite_differs(r, kind, s, kToday);
        EXPECT_FALSE(differs) << *differs << "\nswitches alias " << s.alias << " ansi " << s.ansi
                              << " kit " << s.kit << " node " << s.node;
      }
    }
  }
}

TEST(RoundTrip, EveryValueGoesThroughEveryLayoutThatCarriesIt) {
  int routes = 0;
  for (const auto& changes : boards()) {
    for (const Switches& s : switch_sets()) {
      if (s.kit) continue;  // CALLINFO.BBS line 23 holds the screen lines under /K
      const Record r = testing_support::holdable(record_of(changes));
      for (Layout via : doorutil::kLayouts) {
        if (via == Layout::kChain && !s.alias) continue;
        for (Layout out : doorutil::kLayouts) {
          const auto differs = testing_support::route_differs(r, via, out, s, kToday);
          EXPECT_FALSE(differs) << *differs << "\nswitches alias " << s.alias << " ansi " << s.ansi
                                << " node " << s.node;
          ++routes;
        }
      }
    }
  }
  // Every pair of layouts, six boards and four sets of switches; through CHAIN.TXT only with /X.
  const int n = static_cast<int>(doorutil::kLayouts.size());
  EXPECT_EQ(routes, 6 * 4 * n * n + 6 * 4 * (n - 1) * n);
}

DropOptions options_with_alias() {
  DropOptions o;
  o.run.alias = true;
  return o;
}

// The comparison sees a slip: one value of the file changed, in a layout that carries it and
// through one that carries it too.
TEST(RoundTrip, TheComparisonFindsOneChangedValue) {
  const Record r = testing_support::holdable(record_of({}));
  Switches s;
  s.alias = true;
  const std::string chain = render(Layout::kChain, derive_values(r, options_with_alias()));
  EXPECT_FALSE(
      testing_support::values_differ(Layout::kChain, chain, chain, Layout::kDoorSys, s, kToday));
  const auto lines = testing_support::split_dos(chain);
  for (int line : {1, 2, 3, 5, 8, 10, 11, 14, 16, 17, 18, 20, 21, 23, 24, 26, 27, 28, 29, 31}) {
    auto changed = lines;
    std::string& text = changed[static_cast<std::size_t>(line - 1)];
    text += "9";
    if (line == 14) text = text[0] == '1' ? "0" : "1";
    if (line == 21) text = "KB";
    // DOOR.SYS written with /X holds the alias twice; DOOR32.SYS keeps the real name.
    const Layout via = line == 3 ? Layout::kDoor32 : Layout::kDoorSys;
    EXPECT_TRUE(testing_support::values_differ(Layout::kChain, chain, join_lines(changed, "\r\n"),
                                               via, s, kToday))
        << "line " << line;
  }
  // Lines DOOR.SYS does not carry are not compared through it.
  auto board = lines;
  board[21] += "9";
  EXPECT_FALSE(testing_support::values_differ(Layout::kChain, chain, join_lines(board, "\r\n"),
                                              Layout::kDoorSys, s, kToday));
  EXPECT_TRUE(testing_support::values_differ(Layout::kChain, chain, join_lines(board, "\r\n"),
                                             Layout::kDorinfo, s, kToday));
}

}  // namespace
}  // namespace doorutil
