// What the layouts' unit tests share: the sample record of chain_lines(), read as a run reads
// it, and a layout written from it line by line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "chain_parse.h"
#include "doorutil/layouts.h"

namespace testing_support {

// The sample CHAIN.TXT with `changes`, as read.
inline doorutil::Record sample_record(const std::map<int, std::string>& changes) {
  ChainParse parse =
      parse_chain(join_lines(chain_lines(changes), "\r\n"), "SMALLTOWN, USA", "chain.txt");
  EXPECT_TRUE(parse.record.ok());
  return parse.record.ok() ? *parse.record : doorutil::Record{};
}

// A run's options: the name choice, ANSI mode, the door-kit form, the node, on 2026-12-22.
inline doorutil::DropOptions options_for(bool alias, bool ansi = false, bool kit = false,
                                         int node = 1) {
  doorutil::DropOptions o;
  o.run.alias = alias;
  o.ansi = ansi;
  o.run.kit = kit;
  o.node = node;
  o.today = doorutil::Date{2026, 12, 22};
  return o;
}

// `layout` written from `r` in ANSI mode or not, with the alias kept (/X) or the name choice
// made.
inline std::string written_as(doorutil::Layout layout, const doorutil::Record& r, bool ansi,
                              bool alias = true) {
  doorutil::DropOptions options;
  options.ansi = ansi;
  options.run.alias = alias;
  return doorutil::render(layout, doorutil::derive_values(r, options));
}

// The lines of `layout` written from the sample record with `changes`, as a run writes them:
// with the lines as read.
inline std::vector<std::string> lines_of(doorutil::Layout layout,
                                         const std::map<int, std::string>& changes,
                                         doorutil::DropOptions options) {
  const doorutil::Record r = sample_record(changes);
  const std::vector<std::string> read = chain_lines(changes);
  options.input_lines = &read;
  return split_dos(doorutil::render(layout, doorutil::derive_values(r, options)));
}

// Line n, 1-based, of `layout` written from the sample record with `changes`; "<none>" past the
// last.
inline std::string line_of(doorutil::Layout layout, int n,
                           const std::map<int, std::string>& changes,
                           const doorutil::DropOptions& options) {
  const auto lines = lines_of(layout, changes, options);
  return n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "<none>";
}

// The lines of `layout` read back.
inline doorutil::LayoutRead read_lines(doorutil::Layout layout,
                                       const std::vector<std::string>& lines) {
  return doorutil::read_layout(layout, lines, doorutil::Date{2026, 12, 22}, 1797897600);
}

}  // namespace testing_support
