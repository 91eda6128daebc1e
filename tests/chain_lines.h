// Builds CHAIN.TXT texts for tests: a complete, ordinary file with chosen lines replaced.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The 32 lines of a plain remote session, 1-based line numbers as keys for replacements.
inline std::vector<std::string> chain_lines(const std::map<int, std::string>& changes = {}) {
  std::vector<std::string> lines = {
      "7",   "Bob",  "Robert Smith", "N0CALL", "33", "M",         "1500", "09/26/93",
      "80",  "25",   "50",           "0",      "0",  "0",         "1",    "3540.5",
      "GF",  "DATA", "LOG.LOG",      "2400",   "1",  "Tower BBS", "Jane", "33152",
      "120", "1024", "12",           "4096",   "34", "N81",       "2400", "1"};
  for (const auto& [line, text] : changes) lines.at(static_cast<std::size_t>(line - 1)) = text;
  return lines;
}

// The lines of a DOS text, without their CR LF; text after the last CR LF is a test failure.
inline std::vector<std::string> split_dos(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.emplace_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

inline std::string join_lines(const std::vector<std::string>& lines, std::string_view end) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += end;
  }
  return out;
}

}  // namespace testing_support
