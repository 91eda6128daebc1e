// DOORDROP.INI: the file written from the sample record, the connection each input gives, what a
// strict reader refuses tested on every file written, and reading duplicates, unknown keys and
// bad values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "doorutil/layouts.h"
#include "layout_samples.h"
#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::read_lines;
using testing_support::sample_record;
using testing_support::split_dos;

DropOptions run_options(bool alias = false, bool ansi = false) {
  DropOptions o = testing_support::options_for(alias, ansi);
  o.local_time = "2026-12-22T00:00:00+00:00";
  return o;
}

std::string written(const std::map<int, std::string>& changes, DropOptions o) {
  const Record r = sample_record(changes);
  return render(Layout::kDoordrop, derive_values(r, o));
}

// The keys of a file, by name, as a reader that takes the first of each sees them.
std::map<std::string, std::string> keys_of(const std::string& text) {
  std::map<std::string, std::string> keys;
  for (const std::string& line : split_dos(text)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) keys.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return keys;
}

// Why a strict reader, as the door kits of 2026 read it, refuses a file; empty for none. Written
// from their rules, not from the program's: CR LF after every line, [file] first, each key once
// in upper case, numbers without sign or leading zeros, the required keys and those of the
// connection, a real handle, CP437 or UTF-8, and no password.
std::string refusal(const std::string& text) {
  if (text.empty() || !text.ends_with("\r\n")) return "no CR LF after the last line";
  const std::vector<std::string> lines = split_dos(text);
  if (lines.empty() || lines[0] != "[file]") return "[file] is not first";
  std::map<std::string, std::string> keys;
  for (const std::string& line : lines) {
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      return "a bare line end";
    }
    if (line.size() > 255) return "a line over 255 bytes";
    if (line.empty() || line[0] == '[') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return "a line without =: " + line;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    for (char c : key) {
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return "key " + key;
    }
    if (!keys.emplace(key, value).second) return "twice: " + key;
    if (value.empty() || value.front() == ' ' || value.back() == ' ') return "blank: " + key;
    for (char c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control in " + key;
    }
    if (key.find("PASSWORD") != std::string::npos) return "a password";
  }
  const auto number = [&](const std::string& key) {
    const auto it = keys.find(key);
    if (it == keys.end()) return true;
    const std::string& v = it->second;
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (v.size() == 1 || v[0] != '0') && v.size() <= 10;
  };
  for (const char* key : {"SYS_NODE_NUM", "COMM_HANDLE", "COMM_PORT", "COMM_RATE", "USER_NUMBER",
                          "TERM_COLS", "TERM_ROWS", "TIME_LEFT", "FILE_UTF8"}) {
    if (!number(key)) return std::string("not a number: ") + key;
  }
  for (const char* key :
       {"FILE_TIME", "SYS_SOFTWARE", "SYS_NAME", "SYS_OP", "SYS_NODE_NUM", "COMM_TYPE"}) {
    if (!keys.contains(key)) return std::string("no ") + key;
  }
  if (keys["SYS_NODE_NUM"] == "0") return "node 0";
  const std::string type = keys["COMM_TYPE"];
  const std::set<std::string> types = {"local",  "stdio",  "socket", "telnet",
                                       "serial", "fossil", "uart"};
  if (!types.contains(type)) return "COMM_TYPE " + type;
  if (type != "local") {
    for (const char* key : {"COMM_CHARSET", "USER_ALIAS", "USER_NUMBER", "USER_KEY", "TERM_TYPE",
                            "TERM_ROWS", "TERM_COLS"}) {
      if (!keys.contains(key)) return std::string("no ") + key;
    }
  }
  if ((type == "socket" || type == "telnet" || type == "serial") && !keys.contains("COMM_HANDLE")) {
    return "no COMM_HANDLE";
  }
  if ((type == "fossil" || type == "uart") && !keys.contains("COMM_PORT")) return "no COMM_PORT";
  if (keys.contains("COMM_CHARSET") && keys["COMM_CHARSET"] != "CP437" &&
      keys["COMM_CHARSET"] != "UTF-8") {
    return "COMM_CHARSET " + keys["COMM_CHARSET"];
  }
  const std::string& key = keys["USER_KEY"];
  for (char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return "USER_KEY " + key;
  }
  return {};
}

TEST(DoordropIni, WrittenFromTheSample) {
  // Checked value by value against the sample: user 7 "Bob" / "Robert Smith", 33 years old on
  // 2026-12-22, 80 by 25, level 50, 3540.5 seconds, 2400 on COM1, "Tower BBS" run by "Jane".
  const std::string expected =
      "[file]\r\n"
      "FILE_TIME=2026-12-22T00:00:00+00:00\r\n"
      "\r\n"
      "[system]\r\n"
      "SYS_SOFTWARE=WWIV\r\n"
      "SYS_NAME=Tower BBS\r\n"
      "SYS_OP=Jane\r\n"
      "SYS_NODE_NUM=1\r\n"
      "\r\n"
      "[comm]\r\n"
      "COMM_TYPE=fossil\r\n"
      "COMM_PORT=1\r\n"
      "COMM_CHARSET=CP437\r\n"
      "COMM_RATE=2400\r\n"
      "\r\n"
      "[user]\r\n"
      "USER_ALIAS=Bob\r\n"
      "USER_NUMBER=7\r\n"
      "USER_KEY=7\r\n"
      "USER_ROLE=user\r\n"
      "USER_REALNAME=Robert Smith\r\n"
      "USER_BIRTHDATE=1993-12-22\r\n"
      "\r\n"
      "[terminal]\r\n"
      "TERM_COLS=80\r\n"
      "TERM_ROWS=25\r\n"
      "TERM_TYPE=dumb\r\n"
      "\r\n"
      "[session]\r\n"
      "TIME_LEFT=3540\r\n"
      "\r\n"
      "[x-chainconv]\r\n"
      "X_CHAINCONV_LEVEL=50\r\n";
  EXPECT_EQ(written({}, run_options()), expected);
  // The names are the same whatever the name choice: each as the board wrote it.
  EXPECT_EQ(written({}, run_options(true)), expected);
  EXPECT_EQ(refusal(expected), "");
}

TEST(DoordropIni, TheConnection) {
  struct Case {
    const char* what;
    std::map<int, std::string> changes;
    std::optional<Connection> comm;
    std::map<std::string, std::string> keys;  // "" for a key that must be absent
  };
  const std::vector<Case> cases = {
      {"COM port", {{21, "3"}}, {}, {{"COMM_TYPE", "fossil"}, {"COMM_PORT", "3"}}},
      {"local", {{21, "KB"}}, {}, {{"COMM_TYPE", "local"}, {"COMM_PORT", ""}, {"COMM_RATE", ""}}},
      {"no port", {{21, "0"}}, {}, {{"COMM_TYPE", "stdio"}, {"COMM_PORT", ""}}},
      {"a port past the int",
       {{21, "2147483648"}},
       {},
       {{"COMM_TYPE", "stdio"}, {"COMM_PORT", ""}}},
      {"the largest port",
       {{21, "2147483647"}},
       {},
       {{"COMM_TYPE", "fossil"}, {"COMM_PORT", "2147483647"}}},
      {"--comm=socket",
       {},
       Connection{"socket", "5", "2", "5"},
       {{"COMM_TYPE", "socket"}, {"COMM_HANDLE", "5"}, {"COMM_PORT", ""}}},
      {"--comm=serial",
       {},
       Connection{"serial", "9", "1", "9"},
       {{"COMM_TYPE", "serial"}, {"COMM_HANDLE", "9"}}},
      {"--comm=stdio", {}, Connection{"stdio", "", "0", "0"}, {{"COMM_TYPE", "stdio"}}},
  };
  for (const Case& c : cases) {
    DropOptions o = run_options();
    o.run.comm = c.comm;
    const std::string text = written(c.changes, o);
    const auto keys = keys_of(text);
    for (const auto& [key, value] : c.keys) {
      const auto it = keys.find(key);
      if (value.empty()) {
        EXPECT_EQ(it, keys.end()) << c.what << " " << key;
      } else {
        EXPECT_EQ(it == keys.end() ? "(none)" : it->second, value) << c.what << " " << key;
      }
    }
    EXPECT_EQ(refusal(text), "") << c.what;
  }
  // DOOR32.SYS's type 2 is a socket of raw Telnet; type 1 a serial handle; a handle of -1 none.
  for (auto [type, handle, comm] : {std::tuple{"2", "1234", "telnet"},
                                    {"1", "3", "serial"},
                                    {"2", "-1", "stdio"},
                                    {"0", "0", "stdio"}}) {
    std::vector<std::string> lines = testing_support::sample_lines(Layout::kDoor32);
    lines[0] = type;
    lines[1] = handle;
    const LayoutRead read = read_lines(Layout::kDoor32, lines);
    DropOptions o = run_options();
    o.run.from = Layout::kDoor32;
    o.input_lines = &lines;
    const std::string text = render(Layout::kDoordrop, derive_values(read.record, o));
    EXPECT_EQ(keys_of(text)["COMM_TYPE"], comm) << type << " " << handle;
    EXPECT_EQ(refusal(text), "") << type << " " << handle;
  }
}

// Every layout's sample, and the sample CHAIN.TXT with texts a strict reader would refuse, make
// a file it takes.
TEST(DoordropIni, EveryFileWrittenIsTakenByAStrictReader) {
  for (Layout from : kLayouts) {
    const std::vector<std::string> lines = testing_support::sample_lines(from);
    const LayoutRead read = read_lines(from, lines);
    for (bool alias : {false, true}) {
      DropOptions o = run_options(alias, true);
      o.run.from = from;
      o.input_lines = &lines;
      const std::string text = render(Layout::kDoordrop, derive_values(read.record, o));
      EXPECT_EQ(refusal(text), "") << layout_name(from, 1) << "\n" << text;
    }
  }
  // Empty texts that are required, control characters, white space, NBSP, names that are no key,
  // a number that is not one, a negative level.
  const std::string text = written({{1, "-3"},
                                    {2, "  \x1B[31mevil\x7F "},
                                    {3, "\xFF"},
                                    {11, "-5"},
                                    {20, "x"},
                                    {22, ""},
                                    {23, "\t"}},
                                   run_options());
  EXPECT_EQ(refusal(text), "") << text;
  const auto keys = keys_of(text);
  EXPECT_EQ(keys.at("USER_ALIAS"), "?[31mevil?");
  EXPECT_EQ(keys.at("SYS_NAME"), "WWIV");  // the software's name for a board without one
  EXPECT_EQ(keys.at("SYS_OP"), "Sysop");
  EXPECT_EQ(keys.at("USER_NUMBER"), "0");
  EXPECT_EQ(keys.at("X_CHAINCONV_LEVEL"), "0");
  // A blank name is the other one, as the reader takes one name for both.
  EXPECT_EQ(keys.at("USER_REALNAME"), "?[31mevil?");
  EXPECT_EQ(keys_of(written({{2, ""}, {3, "Ann Lee"}}, run_options()))["USER_ALIAS"], "Ann Lee");
  // A required text with nothing to fall back to is "?"; a blank optional one is left out.
  const auto blank = keys_of(written({{2, " "}, {3, "\xFF"}}, run_options()));
  EXPECT_EQ(blank.at("USER_ALIAS"), "?");
  EXPECT_EQ(blank.count("USER_REALNAME"), 0u);
}

TEST(DoordropIni, UserKeyAndRole) {
  // Without a user number (DORINFO has none) the key is the chosen name, with "_" for what a key
  // may not hold.
  std::vector<std::string> lines = testing_support::sample_lines(Layout::kDorinfo);
  lines[6] = "ANN/#1";
  const LayoutRead read = read_lines(Layout::kDorinfo, lines);
  DropOptions o = run_options(true);
  o.run.from = Layout::kDorinfo;
  o.input_lines = &lines;
  const auto keys = keys_of(render(Layout::kDoordrop, derive_values(read.record, o)));
  EXPECT_EQ(keys.at("USER_KEY"), "ANN__1_LEE");
  EXPECT_EQ(keys.at("USER_NUMBER"), "0");
  // A user number below 0 is 0 in both keys, which a reader takes as the same user.
  const auto negative = keys_of(written({{1, "-1"}}, run_options()));
  EXPECT_EQ(negative.at("USER_NUMBER"), "0");
  EXPECT_EQ(negative.at("USER_KEY"), "0");
  EXPECT_EQ(keys_of(written({{11, "255"}}, run_options()))["USER_ROLE"], "sysop");
  EXPECT_EQ(keys_of(written({{13, "1"}}, run_options()))["USER_ROLE"], "sysop");
  EXPECT_EQ(keys_of(written({{11, "254"}}, run_options()))["USER_ROLE"], "user");
  // Never a password, whatever the input carries.
  for (Layout from : kLayouts) {
    const std::vector<std::string> sample = testing_support::sample_lines(from);
    DropOptions any = run_options();
    any.run.from = from;
    any.input_lines = &sample;
    const std::string text =
        render(Layout::kDoordrop, derive_values(read_lines(from, sample).record, any));
    EXPECT_EQ(text.find("PW"), std::string::npos) << layout_name(from, 1);
    EXPECT_EQ(text.find(Placeholders::kDefaultPassword), std::string::npos);
  }
}

TEST(DoordropIni, Reading) {
  const LayoutRead read =
      read_lines(Layout::kDoordrop, testing_support::sample_lines(Layout::kDoordrop));
  const Record& r = read.record;
  EXPECT_EQ(r.alias, "Annie");
  EXPECT_EQ(r.real_name, "Ann Lee");
  EXPECT_EQ(r.user_number, 9);
  EXPECT_EQ(read.node, 4);
  EXPECT_EQ(r.board_name, "The Board");
  EXPECT_EQ(r.sysop_name, "Sy Sop");
  EXPECT_EQ(r.bbs_software, "Board 1.0");
  EXPECT_EQ(r.connection.type, "socket");
  EXPECT_EQ(r.connection.parameter, "7");
  EXPECT_FALSE(r.local);
  EXPECT_EQ(r.connect_speed, 19200);
  EXPECT_EQ(r.columns, 80);
  EXPECT_EQ(r.screen_lines, 24);
  EXPECT_TRUE(r.ansi);
  EXPECT_EQ(r.seconds_left, 1800);
  EXPECT_EQ(r.security, 40);
  EXPECT_EQ(r.city, "Here");
  ASSERT_TRUE(r.birth_date);
  EXPECT_EQ(*r.birth_date, (Date{1985, 3, 14}));
  EXPECT_EQ(r.age, "41");

  // The first of a duplicated key, unknown keys and comments skipped, white space around "=",
  // sections ignored, a bad value the key's default (an unknown type never a more capable one).
  const LayoutRead odd = read_lines(
      Layout::kDoordrop,
      {"# comment", "[user]", "USER_ALIAS = First ", "USER_ALIAS=Second", "USER_NUMBER=+5",
       "X_OTHER_LEVEL=99", "[terminal]", "TERM_TYPE=ANSI", "TERM_COLS=0132", "TIME_LEFT=-5",
       "COMM_TYPE=carrier-pigeon", "COMM_HANDLE=9", "SYS_NODE_NUM=1000", "no equals sign"});
  EXPECT_EQ(odd.record.alias, "First");
  EXPECT_EQ(odd.record.real_name, "First");  // one name gives both
  EXPECT_EQ(odd.record.user_number, 0);
  EXPECT_EQ(odd.record.security, 0);
  EXPECT_FALSE(odd.record.ansi);              // tokens in exact case
  EXPECT_EQ(odd.record.columns, 80);          // a leading zero is no number
  EXPECT_EQ(odd.record.seconds_left, 32767);  // no limit
  EXPECT_EQ(odd.record.connection.type, "stdio");
  EXPECT_EQ(odd.node, 0);
  // "?", what the layout writes for a caller without a name, gives no real name.
  const LayoutRead unnamed = read_lines(Layout::kDoordrop, {"USER_ALIAS=?"});
  EXPECT_EQ(unnamed.record.alias, "?");
  EXPECT_EQ(unnamed.record.real_name, "");
  const LayoutRead real = read_lines(Layout::kDoordrop, {"USER_REALNAME=Ann"});
  EXPECT_EQ(real.record.alias, "Ann");
  EXPECT_EQ(real.record.real_name, "Ann");
  // A socket without its handle is standard input and output; local is local.
  EXPECT_EQ(read_lines(Layout::kDoordrop, {"COMM_TYPE=socket"}).record.connection.type, "stdio");
  EXPECT_TRUE(read_lines(Layout::kDoordrop, {"COMM_TYPE=local"}).record.local);
  EXPECT_EQ(read_lines(Layout::kDoordrop, {"COMM_TYPE=telnet", "COMM_HANDLE=0"})
                .record.connection.door32_type,
            "2");
}

// Written, read back and written again: the same file.
TEST(DoordropIni, ReadsBackAsWritten) {
  // Also a caller with one name, remote and local: the file gives both names that one; and
  // texts of code page 437 that are UTF-8 once their NBSP is a space, and UTF-8 with an NBSP.
  for (const auto& changes : {std::map<int, std::string>{},
                              {{21, "KB"}},
                              {{16, "99999"}},
                              {{3, ""}},
                              {{2, ""}, {21, "KB"}},
                              {{2, " "}, {3, ""}},
                              {{22, "ENiGMA\xC2\xBD \xFF BBS"}},
                              {{22, "Tower\xC2\xA0\xC3\xA9"}}}) {
    const std::string first = written(changes, run_options());
    std::vector<std::string> lines = split_dos(first);
    const LayoutRead read = read_lines(Layout::kDoordrop, lines);
    DropOptions o = run_options();
    o.run.from = Layout::kDoordrop;
    o.input_lines = &lines;
    Record record = read.record;
    record.charset = "CP437";
    EXPECT_EQ(render(Layout::kDoordrop, derive_values(record, o)), first);
  }
}

}  // namespace
}  // namespace doorutil
