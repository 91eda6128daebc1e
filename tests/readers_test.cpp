// Reading the other layouts: each line's rule through read_layout, from the lines alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chain_lines.h"
#include "doorutil/drop_file.h"
#include "layout_samples.h"

namespace doorutil {
namespace {

std::vector<std::string> base(Layout layout) {
  return testing_support::sample_lines(layout);
}

LayoutRead read(Layout layout, const std::map<int, std::string>& changes = {},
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

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

std::string number(const std::optional<std::int64_t>& n) {
  return n ? std::to_string(*n) : std::string();
}
std::string local(const LayoutRead& r) {
  return r.record.local ? "local" : "remote COM" + r.record.com_port;
}
std::string speeds(const LayoutRead& r) {
  return std::to_string(r.record.connect_speed) + "/" + std::to_string(r.record.port_speed);
}
std::string names(const LayoutRead& r) {
  return r.record.alias + "|" + r.record.real_name;
}
std::string sysop(const LayoutRead& r) {
  return r.record.sysop_name;
}
std::string ansi(const LayoutRead& r) {
  return r.record.ansi ? "ansi" : "plain";
}
std::string seconds(const LayoutRead& r) {
  return number(r.record.seconds_left);
}
std::string age(const LayoutRead& r) {
  return r.record.age;
}
std::string logon(const LayoutRead& r) {
  return r.record.logon_time;
}
std::string parity(const LayoutRead& r) {
  return r.record.parity;
}
std::string node(const LayoutRead& r) {
  return std::to_string(r.node);
}
std::string uploads(const LayoutRead& r) {
  return r.record.uploads;
}
std::string connection(const LayoutRead& r) {
  return r.record.connection.type + " " + r.record.connection.parameter +
         (r.record.local ? " local" : "");
}
std::string user(const LayoutRead& r) {
  return std::to_string(r.record.user_number) + " level " + std::to_string(r.record.security) +
         " sysop " + (r.record.sysop ? "1" : "0") + " co-sysop " + (r.record.cosysop ? "1" : "0");
}
std::string rip(const LayoutRead& r) {
  return std::string(r.record.rip ? "rip " : "") + ansi(r);
}
std::string screen(const LayoutRead& r) {
  return number(r.record.screen_lines) + " lines, " + number(r.record.columns) + " columns";
}

class Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Reads, TheLineByItsRule) {
  const Case& c = GetParam();
  EXPECT_EQ(c.get(read(c.layout, c.lines)), c.expected);
}

using L = Layout;
INSTANTIATE_TEST_SUITE_P(
    Local, Reads,
    ::testing::Values(
        Case{"doorsys COM0:", L::kDoorSys, {{1, "COM0:"}}, local, "local"},
        Case{"doorsys com0", L::kDoorSys, {{1, "com0"}}, local, "local"},
        Case{"doorsys 0", L::kDoorSys, {{1, "0"}}, local, "local"},
        Case{"doorsys trailing space", L::kDoorSys, {{1, "COM0: "}}, local, "local"},
        Case{"doorsys COM2:", L::kDoorSys, {}, local, "remote COM2"},
        Case{"doorsys COM10:", L::kDoorSys, {{1, "COM10:"}}, local, "remote COM10"},
        Case{"doorsys bare 3", L::kDoorSys, {{1, "3"}}, local, "remote COM3"},
        Case{"door32 type 0 speed 0", L::kDoor32, {{1, "0"}, {3, "0"}}, local, "local"},
        Case{"door32 type 0 with a speed", L::kDoor32, {{1, "0"}}, local, "remote COM1"},
        Case{"door32 telnet speed 0", L::kDoor32, {{3, "0"}}, local, "remote COM1"},
        // Synchronet's local file: type 0, handle -1 and the port rate.
        Case{"door32 type 0 handle -1",
             L::kDoor32,
             {{1, "0"}, {2, "-1"}, {3, "38400"}},
             local,
             "local"},
        Case{
            "door32 telnet handle -1", L::kDoor32, {{2, "-1"}, {3, "38400"}}, local, "remote COM1"},
        // WWIV's local file cannot be told from chainconv's own remote one.
        Case{"door32 type 0 handle 0",
             L::kDoor32,
             {{1, "0"}, {2, "0"}, {3, "38400"}},
             local,
             "remote COM1"},
        Case{"dorinfo COM0", L::kDorinfo, {{4, "COM0"}}, local, "local"},
        Case{"dorinfo com0", L::kDorinfo, {{4, "com0"}}, local, "local"},
        Case{"dorinfo COM2", L::kDorinfo, {}, local, "remote COM2"},
        Case{"callinfo LOCAL", L::kCallinfo, {{28, "LOCAL"}}, local, "local"},
        Case{"callinfo local", L::kCallinfo, {{28, "local"}}, local, "local"},
        Case{"callinfo REMOTE COM3", L::kCallinfo, {{29, "COM3"}}, local, "remote COM3"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    Speeds, Reads,
    ::testing::Values(
        Case{"doorsys both", L::kDoorSys, {}, speeds, "19200/38400"},
        Case{"doorsys connect 0", L::kDoorSys, {{2, "0"}}, speeds, "38400/38400"},
        Case{"doorsys port 0", L::kDoorSys, {{5, "0"}}, speeds, "19200/19200"},
        Case{"doorsys negative port", L::kDoorSys, {{5, "-1"}}, speeds, "19200/19200"},
        Case{"doorsys none", L::kDoorSys, {{2, "0"}, {5, ""}}, speeds, "38400/38400"},
        Case{"door32 connect only", L::kDoor32, {{3, "57600"}}, speeds, "57600/57600"},
        Case{"dorinfo port only", L::kDorinfo, {{5, "2400 BAUD,N,8,1"}}, speeds, "2400/2400"},
        Case{"callinfo port only", L::kCallinfo, {{31, "0"}}, speeds, "38400/38400"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    Names, Reads,
    ::testing::Values(
        Case{"doorsys labels",
             L::kDoorSys,
             {{10, "Ann Lee  "}, {36, "Annie "}},
             names,
             "Annie|Ann Lee"},
        Case{"door32 labels", L::kDoor32, {{6, "Ann Lee "}}, names, "Annie|Ann Lee"},
        Case{"callinfo one name", L::kCallinfo, {{1, "ANN LEE   "}}, names, "ANN LEE|ANN LEE"},
        Case{"dorinfo joined", L::kDorinfo, {}, names, "ANN LEE|ANN LEE"},
        Case{"dorinfo single space",
             L::kDorinfo,
             {{7, "ANN LEE  "}, {8, " "}},
             names,
             "ANN LEE|ANN LEE"},
        Case{"dorinfo empty", L::kDorinfo, {{8, ""}}, names, "ANN|ANN"},
        Case{"dorinfo padded halves",
             L::kDorinfo,
             {{7, "ANN  "}, {8, "LEE  "}},
             names,
             "ANN LEE|ANN LEE"},
        Case{"dorinfo sysop", L::kDorinfo, {}, sysop, "Sy Sop"},
        Case{"dorinfo sysop single space", L::kDorinfo, {{3, " "}}, sysop, "Sy"},
        Case{"chain exact", L::kChain, {{2, " Bob  "}}, names, " Bob  |Robert Smith"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    Ansi, Reads,
    ::testing::Values(Case{"doorsys GR", L::kDoorSys, {}, ansi, "ansi"},
                      Case{"doorsys rip", L::kDoorSys, {{20, "rip"}}, ansi, "ansi"},
                      Case{"doorsys NG", L::kDoorSys, {{20, "NG"}}, ansi, "plain"},
                      Case{"doorsys GRX", L::kDoorSys, {{20, "GRX"}}, ansi, "plain"},
                      Case{"door32 0", L::kDoor32, {{10, "0"}}, ansi, "plain"},
                      Case{"door32 2", L::kDoor32, {{10, "2"}}, ansi, "ansi"},
                      Case{"dorinfo 0", L::kDorinfo, {{10, "0"}}, ansi, "plain"},
                      Case{"dorinfo 1", L::kDorinfo, {}, ansi, "ansi"},
                      Case{"dorinfo 2", L::kDorinfo, {{10, "2"}}, ansi, "ansi"},
                      Case{"callinfo color", L::kCallinfo, {{6, "color"}}, ansi, "ansi"},
                      Case{"callinfo MONO", L::kCallinfo, {{6, "MONO"}}, ansi, "plain"},
                      Case{"chain 1", L::kChain, {{14, "1"}}, ansi, "ansi"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    TimeLeft, Reads,
    ::testing::Values(
        Case{"doorsys seconds", L::kDoorSys, {}, seconds, "1800"},
        Case{"doorsys minutes when seconds 0", L::kDoorSys, {{18, "0"}}, seconds, "1800"},
        Case{"doorsys minutes when seconds empty",
             L::kDoorSys,
             {{18, ""}, {19, "10"}},
             seconds,
             "600"},
        Case{"doorsys junk seconds", L::kDoorSys, {{18, "x"}, {19, "5"}}, seconds, "300"},
        Case{"doorsys seconds win", L::kDoorSys, {{18, "61"}, {19, "5"}}, seconds, "61"},
        Case{"door32 minutes", L::kDoor32, {{9, "45"}}, seconds, "2700"},
        Case{"door32 negative", L::kDoor32, {{9, "-5"}}, seconds, "-300"},
        Case{"door32 huge",
             L::kDoor32,
             {{9, "999999999999999999999"}},
             seconds,
             "9223372036854775800"},
        Case{"dorinfo minutes", L::kDorinfo, {}, seconds, "1800"},
        Case{"callinfo minutes", L::kCallinfo, {{5, " 7 min"}}, seconds, "420"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

// On 2026-12-22.
INSTANTIATE_TEST_SUITE_P(
    BirthDate, Reads,
    ::testing::Values(
        Case{"two digits", L::kDoorSys, {}, age, "41"},
        Case{"birthday today", L::kDoorSys, {{32, "12/22/00"}}, age, "26"},
        Case{"birthday tomorrow", L::kDoorSys, {{32, "12/23/00"}}, age, "25"},
        Case{"no date", L::kDoorSys, {{32, "01/01/00"}}, age, ""},
        Case{"no such day", L::kDoorSys, {{32, "02/30/90"}}, age, ""},
        Case{"no such month", L::kDoorSys, {{32, "13/01/90"}}, age, ""},
        Case{"day 0", L::kDoorSys, {{32, "05/00/90"}}, age, ""},
        Case{"born today", L::kDoorSys, {{32, "12/22/26"}}, age, "0"},
        Case{"this year, later", L::kDoorSys, {{32, "12/23/26"}}, age, ""},
        Case{"later two digits are 1900s", L::kDoorSys, {{32, "12/23/27"}}, age, "98"},
        Case{"three digits", L::kDoorSys, {{32, "03/14/085"}}, age, "41"},
        Case{"three digits 2000s", L::kDoorSys, {{32, "03/14/105"}}, age, "21"},
        Case{"four digits", L::kDoorSys, {{32, "03/14/1985"}}, age, "41"},
        Case{"one-digit month", L::kDoorSys, {{32, "3/14/85"}}, age, ""},
        Case{"leap day", L::kDoorSys, {{32, "02/29/24"}}, age, "2"},
        Case{"not a leap year", L::kDoorSys, {{32, "02/29/23"}}, age, ""},
        Case{"junk", L::kDoorSys, {{32, "yesterday"}}, age, ""},
        Case{"callinfo age", L::kCallinfo, {{30, " 41 "}}, age, "41"},
        Case{"callinfo empty age", L::kCallinfo, {{30, ""}}, age, ""},
        // Boards write the birth date on CALLINFO.BBS line 30.
        Case{"callinfo birth date", L::kCallinfo, {{30, "03/14/60"}}, age, "66"},
        Case{"callinfo birth date, four digits", L::kCallinfo, {{30, "03/14/1960 "}}, age, "66"},
        Case{"callinfo birth date, three digits", L::kCallinfo, {{30, "12/23/085"}}, age, "40"},
        Case{"callinfo no date", L::kCallinfo, {{30, "01/01/00"}}, age, ""},
        Case{"callinfo no such date", L::kCallinfo, {{30, "13/45/99"}}, age, ""},
        Case{"callinfo not a date", L::kCallinfo, {{30, "3/14/60"}}, age, "3"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    Others, Reads,
    ::testing::Values(
        Case{"logon", L::kDoorSys, {}, logon, "34200"},
        Case{"midnight", L::kDoorSys, {{44, "00:00"}}, logon, "0"},
        Case{"last minute", L::kDoorSys, {{44, "23:59"}}, logon, "86340"},
        Case{"hour 24", L::kDoorSys, {{44, "24:00"}}, logon, ""},
        Case{"minute 60", L::kDoorSys, {{44, "12:60"}}, logon, ""},
        Case{"one-digit hour", L::kDoorSys, {{44, "9:30"}}, logon, ""},
        Case{"dorinfo parity", L::kDorinfo, {}, parity, "N81"},
        Case{"dorinfo parity case-blind", L::kDorinfo, {{5, "9600 baud,E,7,1"}}, parity, "E71"},
        Case{"dorinfo no parity", L::kDorinfo, {{5, "9600"}}, parity, "8N1"},
        Case{"dorinfo parity in the file's order",
             L::kDorinfo,
             {{5, "9600 BAUD,8,N,1"}},
             parity,
             "8N1"},
        Case{"callinfo parity", L::kCallinfo, {}, parity, "E71"},
        Case{"doorsys no parity", L::kDoorSys, {}, parity, "8N1"},
        Case{"doorsys node", L::kDoorSys, {}, node, "4"},
        Case{"doorsys node 999", L::kDoorSys, {{4, "999"}}, node, "999"},
        Case{"doorsys node 1000", L::kDoorSys, {{4, "1000"}}, node, "0"},
        Case{"doorsys node 0", L::kDoorSys, {{4, "0"}}, node, "0"},
        Case{"door32 node", L::kDoor32, {}, node, "4"},
        Case{"chain has no node", L::kChain, {}, node, "0"},
        Case{"number", L::kDoorSys, {{28, " 12 files "}}, uploads, "12"},
        Case{"empty number", L::kDoorSys, {{28, ""}}, uploads, ""},
        Case{"junk number", L::kDoorSys, {{28, "many"}}, uploads, "0"},
        // CALLINFO.BBS line 23: screen lines as boards write them, columns from 80 up.
        Case{"callinfo 25 lines", L::kCallinfo, {{23, "25"}}, screen, "25 lines, 80 columns"},
        Case{"callinfo 1 line", L::kCallinfo, {{23, "1"}}, screen, "1 lines, 80 columns"},
        Case{"callinfo 79 lines", L::kCallinfo, {{23, "79"}}, screen, "79 lines, 80 columns"},
        Case{"callinfo 80 columns", L::kCallinfo, {{23, "80"}}, screen, " lines, 80 columns"},
        Case{"callinfo 132 columns", L::kCallinfo, {}, screen, " lines, 132 columns"},
        Case{"callinfo 0", L::kCallinfo, {{23, "0"}}, screen, " lines, 80 columns"},
        Case{"callinfo empty", L::kCallinfo, {{23, ""}}, screen, " lines, 80 columns"},
        Case{"callinfo negative", L::kCallinfo, {{23, "-25"}}, screen, " lines, 80 columns"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

// BBSDEV.DRP, read at 2026-12-22T00:00:00Z.
INSTANTIATE_TEST_SUITE_P(
    Bbsdev, Reads,
    ::testing::Values(
        Case{"socket", L::kBbsdev, {}, connection, "socket 7"},
        Case{"stdio", L::kBbsdev, {{2, "stdio"}, {3, ""}}, connection, "stdio "},
        Case{"local", L::kBbsdev, {{2, "local"}}, connection, "local  local"},
        Case{"uart", L::kBbsdev, {{2, "uart"}, {3, "/dev/ttyS0"}}, connection, "uart /dev/ttyS0"},
        Case{"type case-sensitive", L::kBbsdev, {{2, "Socket"}}, connection, "stdio "},
        Case{"unknown type", L::kBbsdev, {{2, "telnet"}}, connection, "stdio "},
        Case{"socket without a number", L::kBbsdev, {{3, "x7"}}, connection, "stdio "},
        Case{"door32 socket", L::kDoor32, {}, connection, "socket 1234"},
        Case{"door32 stdio handle -1", L::kDoor32, {{2, "-1"}}, connection, "stdio "},
        Case{"door32 serial", L::kDoor32, {{1, "1"}, {2, "3"}}, connection, "winserial 3"},
        Case{"door32 type 0", L::kDoor32, {{1, "0"}}, connection, "stdio "},
        Case{"doorsys com port", L::kDoorSys, {}, connection, "stdio "},
        Case{"key", L::kBbsdev, {}, user, "9 level 40 sysop 0 co-sysop 0"},
        Case{"key 32767", L::kBbsdev, {{5, "32767"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        // Capped where a layout keeps 16 bits, never wrapped.
        Case{"key 32768", L::kBbsdev, {{5, "32768"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        Case{"key 70000", L::kBbsdev, {{5, "70000"}}, user, "32767 level 40 sysop 0 co-sysop 0"},
        // Any other key: FNV-1a of its bytes, modulo 32767, plus 1 (from Python's reckoning).
        Case{"key not digits", L::kBbsdev, {{5, "u-9"}}, user, "11267 level 40 sysop 0 co-sysop 0"},
        Case{"key signed", L::kBbsdev, {{5, "+9"}}, user, "12322 level 40 sysop 0 co-sysop 0"},
        Case{"sysop", L::kBbsdev, {{17, "sysop"}}, user, "9 level 255 sysop 1 co-sysop 0"},
        Case{"cosysop", L::kBbsdev, {{17, "CoSysop"}}, user, "9 level 255 sysop 0 co-sysop 1"},
        Case{"ansi only", L::kBbsdev, {}, rip, "ansi"},
        Case{"rip turns ansi on", L::kBbsdev, {{8, "N"}, {9, "y"}}, rip, "rip ansi"},
        Case{"no ansi", L::kBbsdev, {{8, "n"}}, rip, "plain"},
        Case{"bad ansi", L::kBbsdev, {{8, "yes"}}, rip, "plain"},
        Case{"doorsys rip", L::kDoorSys, {{20, "RIP"}}, rip, "rip ansi"},
        Case{"door32 rip", L::kDoor32, {{10, "3"}}, rip, "rip ansi"},
        Case{"an hour left", L::kBbsdev, {}, seconds, "3600"},
        Case{"offset", L::kBbsdev, {{11, "2026-12-22T02:00:00+01:00"}}, seconds, "3600"},
        Case{"negative offset", L::kBbsdev, {{11, "2026-12-21t23:30:00-01:00"}}, seconds, "1800"},
        Case{"fraction dropped", L::kBbsdev, {{11, "2026-12-22T00:00:59.999z"}}, seconds, "59"},
        Case{"past", L::kBbsdev, {{11, "2026-12-21T23:59:59Z"}}, seconds, "0"},
        Case{"no limit", L::kBbsdev, {{11, ""}}, seconds, "32767"},
        Case{"not a time", L::kBbsdev, {{11, "tomorrow"}}, seconds, "32767"},
        Case{"no zone", L::kBbsdev, {{11, "2026-12-22T01:00:00"}}, seconds, "32767"},
        Case{"no such day", L::kBbsdev, {{11, "2026-02-29T01:00:00Z"}}, seconds, "32767"},
        Case{"leap day", L::kBbsdev, {{11, "2028-02-29T00:00:00Z"}}, seconds, "37497600"},
        Case{"hour 24", L::kBbsdev, {{11, "2026-12-22T24:00:00Z"}}, seconds, "32767"},
        Case{"names", L::kBbsdev, {{4, "Zo\xC3\xAB  "}}, names, "Zo\xC3\xAB|Zo\xC3\xAB"},
        Case{"node", L::kBbsdev, {}, node, "4"},
        Case{"screen", L::kBbsdev, {}, screen, "24 lines, 80 columns"}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

// What a file lacks, by its layout or by ending early, is written as from an empty CHAIN.TXT
// line, with the few defaults a board that does not know it would write.
TEST(Lacking, ShortFilesAndLinesNoLayoutCarries) {
  const LayoutRead door = read(Layout::kDoorSys, {}, 20);
  EXPECT_EQ(door.record.alias, "");
  EXPECT_EQ(door.record.real_name, "Ann Lee");
  EXPECT_EQ(door.record.sysop_name, "");
  EXPECT_EQ(door.record.age, "");
  EXPECT_EQ(door.record.parity, "8N1");
  EXPECT_EQ(door.record.columns, 80);
  EXPECT_EQ(door.record.screen_lines, std::nullopt);
  EXPECT_EQ(door.record.board_name, "");
  const LayoutRead d32 = read(Layout::kDoor32, {}, 10);
  EXPECT_EQ(d32.node, 0);
  for (const LayoutRead& r : {door, d32, read(Layout::kCallinfo), read(Layout::kDorinfo)}) {
    EXPECT_FALSE(r.record.cosysop);
    EXPECT_FALSE(r.record.sysop);
    EXPECT_EQ(r.record.seconds_on, "0");
    EXPECT_FALSE(r.record.local);
    for (auto field : {&Record::call_sign, &Record::sex, &Record::gold, &Record::log_file,
                       &Record::network_node}) {
      EXPECT_EQ(r.record.*field, "");
    }
  }
  // Columns come from CALLINFO line 23 only; a present but empty line is carried as empty.
  EXPECT_EQ(read(Layout::kCallinfo).record.columns, 132);
  EXPECT_EQ(read(Layout::kCallinfo, {{27, ""}}).record.parity, "");
  // DOOR32.SYS's own lines, as read.
  const LayoutRead own = read(Layout::kDoor32, {{4, "Board 1.0  "}});
  EXPECT_EQ(own.record.connection.door32_type, "2");
  EXPECT_EQ(own.record.connection.door32_handle, "1234");
  EXPECT_EQ(own.record.bbs_software, "Board 1.0");
  // CHAIN.TXT's own defaults stay as the lines say.
  EXPECT_EQ(read(Layout::kChain).record.parity, "N81");
  EXPECT_EQ(read(Layout::kChain, {{9, ""}}).record.columns, std::nullopt);
}

TEST(LayoutTable, NamesAndValueLines) {
  EXPECT_EQ(layout_name(Layout::kDorinfo, 10), "DORINFOA.DEF");
  EXPECT_EQ(layout_name(Layout::kDoor32, 5), "DOOR32.SYS");
  EXPECT_EQ(line_name(Layout::kDoorSys, 25), "subscription expires");
  EXPECT_EQ(line_name(Layout::kDoorSys, 41), "default colour");
  EXPECT_EQ(line_name(Layout::kChain, 24), "logon time");
  EXPECT_EQ(line_name(Layout::kChain, 33), "");
  for (auto [layout, lines, fewest] : {std::tuple{Layout::kChain, 32, 30},
                                       {Layout::kCallinfo, 31, 31},
                                       {Layout::kDorinfo, 12, 12},
                                       {Layout::kDoorSys, 52, 20},
                                       {Layout::kDoor32, 11, 10}}) {
    EXPECT_EQ(layout_facts(layout).lines, lines);
    EXPECT_EQ(layout_facts(layout).fewest, fewest);
    for (int n = 1; n <= lines; ++n) EXPECT_FALSE(line_name(layout, n).empty()) << n;
  }
  EXPECT_EQ(value_line(Layout::kDoorSys, Value::kCity), 11);
  EXPECT_EQ(value_line(Layout::kCallinfo, Value::kPassword), 7);
  EXPECT_EQ(value_line(Layout::kDorinfo, Value::kSysopName), 2);
  EXPECT_EQ(value_line(Layout::kChain, Value::kCity), std::nullopt);
  EXPECT_EQ(value_line(Layout::kDoor32, Value::kBoardName), std::nullopt);
  // The facts a run looks a value up in give the same first line, a second value included.
  EXPECT_EQ(layout_facts(Layout::kDoorSys).line_of(Value::kTimeLeft), 18);
  EXPECT_EQ(layout_facts(Layout::kCallinfo).line_of(Value::kScreenLines), 23);
  EXPECT_EQ(layout_facts(Layout::kChain).line_of(Value::kNone), std::nullopt);
  for (Layout layout : kLayouts) {
    for (std::size_t v = 1; v < kValueCount; ++v) {
      const auto value = static_cast<Value>(v);
      EXPECT_EQ(layout_facts(layout).line_of(value), value_line(layout, value))
          << layout_name(layout, 1) << " value " << v;
    }
  }
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// A layout written from a file of its own kind: each line as read but those the run changes.
std::vector<std::string> same_kind(Layout layout, std::vector<std::string> lines, DropOptions o) {
  LayoutRead read = read_layout(layout, lines, Date{2026, 12, 22});
  o.run.from = layout;
  o.input_lines = &lines;
  return testing_support::split_dos(render(layout, derive_values(read.record, o)));
}

TEST(SameKind, OnlyTheLinesTheRunChanges) {
  std::vector<std::string> door = base(Layout::kDoorSys);
  door[19] = "NG";
  door[9] = std::string(90, 'n');  // longer than the cut: written as read, whole
  door[49] = "a\x1B[31m comment";
  door.push_back("extra");
  auto out = same_kind(Layout::kDoorSys, door, {});
  ASSERT_EQ(out.size(), 52u);  // the extra line dropped
  std::vector<std::string> expected(door.begin(), door.begin() + 52);
  expected[49] = "a?[31m comment";
  EXPECT_EQ(out, expected);
  // The caller's own ANSI line is not rewritten; /A, ANSI or BBS rewrite it.
  DropOptions forced;
  forced.ansi = forced.ansi_forced = true;
  out = same_kind(Layout::kDoorSys, door, forced);
  EXPECT_EQ(out[19], "GR");
  std::vector<std::string> d32 = base(Layout::kDoor32);
  d32[9] = "2";
  DropOptions caller;
  caller.ansi = true;  // the file asked for ANSI
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, caller)[9], "2");
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, forced)[9], "1");
  // /N rewrites the node line; a node read stays as read.
  DropOptions node;
  node.node = 9;
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, node)[10], "4");
  node.run.node_given = true;
  EXPECT_EQ(same_kind(Layout::kDoor32, d32, node)[10], "9");
  // /X puts the alias on DOOR.SYS line 10 and cuts it there.
  DropOptions alias;
  alias.run.alias = true;
  door[35] = std::string(90, 'a');
  out = same_kind(Layout::kDoorSys, door, alias);
  EXPECT_EQ(out[9], std::string(77, 'a'));
  EXPECT_EQ(out[35], std::string(77, 'a'));
  // A short file gets its lacking lines as from an empty CHAIN.TXT line.
  out = same_kind(Layout::kDoorSys, {door.begin(), door.begin() + 20}, {});
  ASSERT_EQ(out.size(), 52u);
  EXPECT_EQ(out[20], "25");
  EXPECT_EQ(out[35], "");
}

// /K changes no line of DOOR.SYS or DOOR32.SYS written from their own kind; /X still puts the
// chosen name where the layout's name lines are. WWIV's "COM1" gets the colon OpenDoors needs.
TEST(SameKind, KitLeavesDoorSysAndDoor32AsRead) {
  DropOptions kit;
  kit.run.kit = true;
  for (Layout layout : {Layout::kDoorSys, Layout::kDoor32}) {
    const std::vector<std::string> lines = base(layout);
    EXPECT_EQ(same_kind(layout, lines, kit), lines) << layout_name(layout, 1);
  }
  std::vector<std::string> d32 = base(Layout::kDoor32);
  DropOptions both = kit;
  both.run.alias = true;
  const auto out = same_kind(Layout::kDoor32, d32, both);
  EXPECT_EQ(out[5], "Ann Lee");
  EXPECT_EQ(out[6], "Annie");
  std::vector<std::string> door = base(Layout::kDoorSys);
  for (auto [line1, written] : {std::pair{"COM1", "COM1:"},
                                {"com2 ", "com2:"},
                                {"COM1:", "COM1:"},
                                {"COM0", "COM0:"},
                                {"0", "0"},
                                {"COMX", "COMX"},
                                {"COM", "COM"}}) {
    door[0] = line1;
    EXPECT_EQ(same_kind(Layout::kDoorSys, door, {})[0], written) << line1;
  }
}

TEST(SameKind, KitLinesOfCallinfoAndDorinfo) {
  DropOptions kit;
  kit.run.kit = true;
  std::vector<std::string> callinfo = base(Layout::kCallinfo);
  callinfo[0] = "ann lee   ";
  callinfo[27] = "LOCAL";
  auto out = same_kind(Layout::kCallinfo, callinfo, kit);
  EXPECT_EQ(out[0], "Ann Lee");
  EXPECT_EQ(out[22], "132");  // no screen lines in CALLINFO.BBS: as read
  EXPECT_EQ(out[30], "0");    // local under /K
  DropOptions alias;
  alias.run.alias = true;
  EXPECT_EQ(same_kind(Layout::kCallinfo, callinfo, alias)[0], "ann lee   ");  // one name: as read
  std::vector<std::string> dorinfo = base(Layout::kDorinfo);
  out = same_kind(Layout::kDorinfo, dorinfo, kit);
  EXPECT_EQ(out[1], "Sy Sop");  // the whole sysop name, as from any other input
  EXPECT_EQ(out[2], "");
  EXPECT_EQ(out[6], "Ann Lee");
  EXPECT_EQ(out[7], "");
  EXPECT_EQ(same_kind(Layout::kDorinfo, dorinfo, alias), dorinfo);
}

}  // namespace
}  // namespace doorutil
