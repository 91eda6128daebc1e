// The read rules' table of cases: a layout's sample lines with some changed, read alone, and the
// value one getter takes from what was read. Each layout's test file instantiates `Reads` with
// its own cases, beside its `Warns` (warning_cases.h); readers_test.cpp holds the test they run
// and what every layout shares.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "doorutil/layouts.h"
#include "layout_samples.h"

namespace doorutil::cases {

inline std::vector<std::string> base(Layout layout) {
  return testing_support::sample_lines(layout);
}

inline LayoutRead read(Layout layout, const std::map<int, std::string>& changes = {},
                       std::size_t lines = 0) {
  std::vector<std::string> text = base(layout);
  for (const auto& [line, value] : changes) text.at(static_cast<std::size_t>(line - 1)) = value;
  if (lines > 0) text.resize(lines);
  // 2026-12-22T00:00:00Z, the clock BBSDEV.DRP's logoff time is read against.
  return read_layout(layout, text, Date{2026, 12, 22}, 1797897600);
}

struct Case {
  const char* what;
  Layout layout;
  std::map<int, std::string> lines;
  std::string (*get)(const LayoutRead&);
  std::string expected;
};

inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

inline std::string number(const std::optional<std::int64_t>& n) {
  return n ? std::to_string(*n) : std::string();
}
inline std::string local(const LayoutRead& r) {
  return r.record.local ? "local" : "remote COM" + r.record.com_port;
}
inline std::string speeds(const LayoutRead& r) {
  return std::to_string(r.record.connect_speed) + "/" + std::to_string(r.record.port_speed);
}
inline std::string names(const LayoutRead& r) {
  return r.record.alias + "|" + r.record.real_name;
}
inline std::string sysop(const LayoutRead& r) {
  return r.record.sysop_name;
}
inline std::string ansi(const LayoutRead& r) {
  return r.record.ansi ? "ansi" : "plain";
}
inline std::string seconds(const LayoutRead& r) {
  return number(r.record.seconds_left);
}
inline std::string age(const LayoutRead& r) {
  return r.record.age;
}
inline std::string logon(const LayoutRead& r) {
  return r.record.logon_time;
}
inline std::string parity(const LayoutRead& r) {
  return r.record.parity;
}
inline std::string node(const LayoutRead& r) {
  return std::to_string(r.node);
}
inline std::string uploads(const LayoutRead& r) {
  return r.record.uploads;
}
inline std::string connection(const LayoutRead& r) {
  return r.record.connection.type + " " + r.record.connection.parameter +
         (r.record.local ? " local" : "");
}
inline std::string user(const LayoutRead& r) {
  return std::to_string(r.record.user_number) + " level " + std::to_string(r.record.security) +
         " sysop " + (r.record.sysop ? "1" : "0") + " co-sysop " + (r.record.cosysop ? "1" : "0");
}
inline std::string rip(const LayoutRead& r) {
  return std::string(r.record.rip ? "rip " : "") + ansi(r);
}
inline std::string screen(const LayoutRead& r) {
  return number(r.record.screen_lines) + " lines, " + number(r.record.columns) + " columns";
}

class Reads : public ::testing::TestWithParam<Case> {};

using L = Layout;

// A case's name in its test's: its place in its layout's list.
struct ByIndex {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::to_string(info.index);
  }
};

}  // namespace doorutil::cases
