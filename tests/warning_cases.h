// The explainer's warnings as a table of cases: a layout's sample lines with the lines that raise
// one warning, and the same lines just under its limit. Each layout's test file instantiates
// `Warns` with its own cases; explain_test.cpp holds the test they run.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "doorutil/explain.h"
#include "layout_samples.h"
#include "read_cases.h"

namespace doorutil::cases {

inline ExplainInput input(Layout layout, const std::map<int, std::string>& changes = {},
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

inline std::vector<std::string> warnings(const ExplainInput& in) {
  return explain(in).warnings;
}

struct WarningCase {
  const char* what;
  Layout layout;
  std::map<int, std::string> raises;  // lines that raise the warning
  std::map<int, std::string> under;   // the same lines just under its limit
  const char* warning;
};

inline void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.what;
}

class Warns : public ::testing::TestWithParam<WarningCase> {};

// A text of `count` letters, for the lengths the warnings are about.
inline std::string n(std::size_t count) {
  return std::string(count, 'n');
}

}  // namespace doorutil::cases
