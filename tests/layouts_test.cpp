// The layouts as tables: DOOR.SYS, DOOR32.SYS, the values they share, the door-kit form of the
// older layouts and the DORINFOn.DEF names, each written out by hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "chain_lines.h"
#include "chain_parse.h"
#include "doorutil/drop_file.h"
#include "layout_test.h"

namespace doorutil {
namespace {

using testing_support::ChainParse;
using testing_support::parse_chain;

using testing_support::chain_lines;
using testing_support::join_lines;
using testing_support::split_dos;

ChainRecord record(const std::map<int, std::string>& changes) {
  return testing_support::sample_record(changes);
}

using testing_support::lines_of;
using testing_support::options_for;

// Line n, 1-based, of a layout.
std::string line(Layout layout, int n, const std::map<int, std::string>& changes,
                 const DropOptions& options) {
  const auto lines = lines_of(layout, changes, options);
  return n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "<none>";
}

TEST(DoorSys, WholeFile) {
  const ChainRecord r = record({});
  const std::string expected =
      "COM1:\r\n2400\r\n8\r\n3\r\n2400\r\nY\r\nN\r\nN\r\nN\r\n"
      "Robert Smith\r\nSMALLTOWN, USA\r\n555-555-0142\r\n555-555-0142\r\nKTRVMQZBLHWN\r\n"
      "50\r\n1\r\n09/26/93\r\n3540\r\n59\r\nNG\r\n25\r\nN\r\n1\r\n1\r\n12/31/99\r\n7\r\nZ\r\n"
      "12\r\n34\r\n0\r\n999999\r\n12/22/93\r\nDATA\r\nGF\r\nJane\r\nBob\r\n00:00\r\n"
      "Y\r\nN\r\nN\r\n7\r\n0\r\n09/26/93\r\n09:12\r\n00:00\r\n99\r\n0\r\n1024\r\n4096\r\n"
      "\r\n0\r\n0\r\n";
  EXPECT_EQ(render(Layout::kDoorSys, derive_values(r, options_for(false, false, false, 3))),
            expected);
  // /K changes nothing here.
  EXPECT_EQ(render(Layout::kDoorSys, derive_values(r, options_for(false, false, true, 3))),
            expected);
}

TEST(Door32, WholeFile) {
  const ChainRecord real = record({});
  EXPECT_EQ(
      render(Layout::kDoor32, derive_values(real, options_for(false, false, false, 3))),
      "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nRobert Smith\r\n50\r\n59\r\n0\r\n3\r\n");
  const ChainRecord alias = record({});
  EXPECT_EQ(render(Layout::kDoor32, derive_values(alias, options_for(true, true, true))),
            "0\r\n0\r\n2400\r\nWWIV\r\n7\r\nRobert Smith\r\nBob\r\n50\r\n59\r\n1\r\n1\r\n");
}

// Connect and port speed from lines 20, 21 and 31.
struct SpeedCase {
  const char* sysbaud;
  const char* syscomport;
  const char* comspeed;
  const char* door_line1;
  const char* connect;
  const char* port;
  const char* door32_speed;
};

TEST(SharedValues, Speeds) {
  const std::vector<SpeedCase> cases = {
      {"2400", "1", "2400", "COM1:", "2400", "2400", "2400"},
      {"14400", "2", "57600", "COM2:", "14400", "57600", "14400"},  // above 16 bits stays
      {"0", "1", "115200", "COM1:", "115200", "115200", "115200"},  // no connect speed
      {"", "1", "", "COM1:", "38400", "38400", "38400"},            // neither
      {"x9600", "1", "-5", "COM1:", "38400", "38400", "38400"},     // junk never reaches a line
      {" +9600", "03", "19200baud", "COM03:", "9600", "19200", "9600"},
      {"2400", "KB", "2400", "COM0:", "38400", "38400", "0"},  // local by the com port line
      {"KB", "1", "2400", "COM0:", "38400", "38400", "0"},     // local by the baud line
      {"kb", "kb", "2400", "COMkb:", "2400", "2400", "2400"},  // lower case is not local
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::string(c.sysbaud) + "/" + c.syscomport + "/" + c.comspeed);
    const std::map<int, std::string> changes = {
        {20, c.sysbaud}, {21, c.syscomport}, {31, c.comspeed}};
    const auto door = lines_of(Layout::kDoorSys, changes, options_for(false));
    EXPECT_EQ(door[0], c.door_line1);
    EXPECT_EQ(door[1], c.connect);
    EXPECT_EQ(door[4], c.port);
    EXPECT_EQ(line(Layout::kDoor32, 3, changes, options_for(false)), c.door32_speed);
  }
}

TEST(SharedValues, TimeLeft) {
  for (auto [seconds, minutes, whole] : {std::tuple{"3540.5", "59", "3540"},
                                         {"59.9", "0", "59"},
                                         {"-90", "0", "0"},  // never negative
                                         {"", "0", "0"},
                                         {"abc", "0", "0"},
                                         {"1e4", "166", "10000"},
                                         {"nan", "0", "0"}}) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(line(Layout::kDoorSys, 18, {{16, seconds}}, options_for(false)), whole);
    EXPECT_EQ(line(Layout::kDoorSys, 19, {{16, seconds}}, options_for(false)), minutes);
    EXPECT_EQ(line(Layout::kDoor32, 9, {{16, seconds}}, options_for(false)), minutes);
  }
  // The older layouts keep their own rule, sign included.
  EXPECT_EQ(line(Layout::kCallinfo, 5, {{16, "-90"}}, options_for(false)), "-1");
}

// The layouts door kits read carry the names as the board wrote them (doors keep their player
// files by name); CHAIN.TXT, CALLINFO.BBS and DORINFO keep their proper case.
TEST(SharedValues, NamesAsTheBoardWroteThem) {
  const std::map<int, std::string> names = {{2, "DARK KNIGHT  "}, {3, "Jean-Luc O'Brien-McKay"}};
  for (bool alias : {false, true}) {
    SCOPED_TRACE(alias ? "/X" : "real name");
    const std::string chosen = alias ? "DARK KNIGHT" : "Jean-Luc O'Brien-McKay";
    const auto door = lines_of(Layout::kDoorSys, names, options_for(alias));
    EXPECT_EQ(door[9], chosen);
    EXPECT_EQ(door[35], "DARK KNIGHT");  // the alias, trailing spaces removed
    const auto door32 = lines_of(Layout::kDoor32, names, options_for(alias));
    EXPECT_EQ(door32[5], "Jean-Luc O'Brien-McKay");
    EXPECT_EQ(door32[6], chosen);
    for (bool kit : {false, true}) {
      const auto callinfo = lines_of(Layout::kCallinfo, names, options_for(alias, false, kit));
      const auto dorinfo = lines_of(Layout::kDorinfo, names, options_for(alias, false, kit));
      const std::string proper = alias ? "Dark Knight" : "Jean-luc O'Brien-mckay";
      EXPECT_EQ(callinfo[0].substr(0, proper.size()), proper);
      EXPECT_EQ(dorinfo[6].substr(0, proper.size()), proper);
    }
  }
  const auto nightowl = lines_of(Layout::kDoorSys, {{2, "NightOwl"}}, options_for(true));
  EXPECT_EQ(nightowl[9], "NightOwl");
  EXPECT_EQ(nightowl[35], "NightOwl");
}

// Where writing cuts a line: DOOR32.SYS names at 32, DOOR.SYS names, paths and the sysop at 77;
// one character less is kept whole.
TEST(SharedValues, LinesCutWhereDoorKitsNeedIt) {
  struct Case {
    Layout layout;
    int line;        // of the output
    int chain_line;  // that carries it
    std::size_t cut;
  };
  const std::vector<Case> cases = {
      {Layout::kDoor32, 6, 3, 32},    {Layout::kDoor32, 7, 3, 32},
      {Layout::kDoorSys, 10, 3, 77},  {Layout::kDoorSys, 36, 2, 77},
      {Layout::kDoorSys, 33, 18, 77}, {Layout::kDoorSys, 34, 17, 77},
      {Layout::kDoorSys, 35, 23, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(line_cut(c.layout, c.line, false), c.cut);
    for (std::size_t length : {c.cut, c.cut + 1, c.cut + 40}) {
      std::string text(length, 'x');
      text[0] = 'A';
      const std::string written =
          line(c.layout, c.line, {{c.chain_line, text}}, options_for(false));
      EXPECT_EQ(written, text.substr(0, c.cut)) << length;
    }
  }
  // A text that is UTF-8 as a whole is cut at the last whole character that fits; any other
  // text at the byte, a code page 437 byte being one character.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string utf8 = std::string(c.cut - 1, 'x') + "\xC3\xA9z";         // é across the cut
    const std::string euro = std::string(c.cut - 2, 'x') + "\xE2\x82\xACz";     // € across it
    const std::string wide = std::string(c.cut - 4, 'x') + "\xF0\x9F\x98\x80";  // fits
    const std::string cp437 = std::string(c.cut - 1, 'x') + "\xC3\xA9\xFF";     // not UTF-8
    EXPECT_EQ(line(c.layout, c.line, {{c.chain_line, utf8}}, options_for(false)),
              std::string(c.cut - 1, 'x'));
    EXPECT_EQ(line(c.layout, c.line, {{c.chain_line, euro}}, options_for(false)),
              std::string(c.cut - 2, 'x'));
    EXPECT_EQ(line(c.layout, c.line, {{c.chain_line, wide + "!"}}, options_for(false)), wide);
    EXPECT_EQ(line(c.layout, c.line, {{c.chain_line, cp437}}, options_for(false)),
              cp437.substr(0, c.cut));
  }
  EXPECT_EQ(line_cut(Layout::kChain, 2, false), std::nullopt);  // only the door-kit form
  EXPECT_EQ(line_cut(Layout::kChain, 2, true), 32u);
  EXPECT_EQ(line_cut(Layout::kDoorSys, 11, false), std::nullopt);
}

// A control character read from the input reaches no output file: it is written as "?".
TEST(SharedValues, ControlCharactersAreWrittenAsQuestionMarks) {
  const std::map<int, std::string> lines = {
      {2, "Dark\x1B[2JKnight"}, {3, "Bell\aTab\tDel\x7F"}, {22, "Tower\x01 BBS"}};
  for (Layout layout :
       {Layout::kChain, Layout::kCallinfo, Layout::kDorinfo, Layout::kDoorSys, Layout::kDoor32}) {
    for (bool kit : {false, true}) {
      for (const std::string& text : lines_of(layout, lines, options_for(true, false, kit))) {
        for (char c : text) {
          EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
              << static_cast<int>(layout) << ": " << text;
        }
      }
    }
  }
  EXPECT_EQ(line(Layout::kChain, 2, lines, options_for(true)), "Dark?[2JKnight");
  EXPECT_EQ(line(Layout::kDoorSys, 10, lines, options_for(false)), "Bell?Tab?Del?");
  EXPECT_EQ(line(Layout::kDorinfo, 1, lines, options_for(false)), "Tower? BBS");
  // Numeric lines are written from their values: a tab before the digits is white space.
  EXPECT_EQ(line(Layout::kDoorSys, 15, {{11, "\t42"}}, options_for(false)), "42");
}

// The one local test: line 21 or line 20 exactly "KB", or line 15 exactly "0". Every layout
// asks it, so each marks the session the same way.
TEST(SharedValues, OneLocalTestForEveryLayout) {
  struct Case {
    const char* name;
    std::map<int, std::string> lines;
    bool local;
  };
  const std::vector<Case> cases = {
      {"KB on line 21", {{21, "KB"}}, true},
      {"KB on line 20", {{20, "KB"}, {21, "1"}}, true},
      {"0 on line 15, port on line 21 (Synchronet)", {{15, "0"}, {21, "1"}}, true},
      {"1 on line 15", {{15, "1"}}, false},
      {"empty line 15", {{15, ""}}, false},
      {"00 on line 15", {{15, "00"}}, false},
      {"0 and a space on line 15", {{15, "0 "}}, false},
      {"kb in lower case", {{21, "kb"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line(Layout::kCallinfo, 28, c.lines, options_for(false)),
              c.local ? "LOCAL" : "REMOTE");
    EXPECT_EQ(line(Layout::kCallinfo, 31, c.lines, options_for(false, false, true)) == "0",
              c.local);
    EXPECT_EQ(line(Layout::kDorinfo, 4, c.lines, options_for(false)) == "COM0", c.local);
    EXPECT_EQ(line(Layout::kDoorSys, 1, c.lines, options_for(false)) == "COM0:", c.local);
    EXPECT_EQ(line(Layout::kDoor32, 3, c.lines, options_for(false)) == "0", c.local);
    // The door-kit CHAIN.TXT marks a local session on both lines, as OpenDoors reads line 20.
    const auto kit = lines_of(Layout::kChain, c.lines, options_for(false, false, true));
    EXPECT_EQ(kit[19] == "KB" && kit[20] == "KB", c.local);
    // The seed CHAIN.TXT writes the lines as read.
    const auto seed = lines_of(Layout::kChain, c.lines, options_for(false));
    const auto plain = chain_lines(c.lines);
    EXPECT_EQ(seed[19], plain[19]);
    EXPECT_EQ(seed[20], plain[20]);
  }
}

// DOOR.SYS line 5 is line 31 when above 0, else the connect speed; line 2 is line 20, else
// line 31, else 38400.
TEST(DoorSys, PortSpeedFallsBackToTheConnectSpeed) {
  struct Case {
    const char* line20;
    const char* line31;
    const char* connect;
    const char* port;
  };
  for (const Case& c : {Case{"2400", "9600", "2400", "9600"}, Case{"14400", "0", "14400", "14400"},
                        Case{"14400", "", "14400", "14400"}, Case{"", "57600", "57600", "57600"},
                        Case{"", "", "38400", "38400"}, Case{"0", "-1", "38400", "38400"}}) {
    SCOPED_TRACE(std::string(c.line20) + "/" + c.line31);
    const auto door =
        lines_of(Layout::kDoorSys, {{20, c.line20}, {31, c.line31}}, options_for(false));
    EXPECT_EQ(door[1], c.connect);
    EXPECT_EQ(door[4], c.port);
  }
}

TEST(DoorSys, BirthDateFromTheAge) {
  struct Case {
    const char* age;
    Date today;
    const char* birth;
  };
  const std::vector<Case> cases = {
      {"33", {2026, 12, 22}, "12/22/93"},    {"1", {2026, 1, 1}, "01/01/25"},
      {"150", {2026, 7, 4}, "07/04/76"},     {"26", {2000, 3, 5}, "03/05/74"},
      {" 24abc", {2024, 2, 29}, "02/29/00"},  // the integer rule reads 24; 2000 is a leap year
      {"4", {2024, 2, 29}, "02/29/20"},       // 2020 has a 29 February
      {"5", {2024, 2, 29}, "02/28/19"},       // 2019 has none
      {"100", {2000, 2, 29}, "02/28/00"},     // 1900 has none
      {"0", {2026, 12, 22}, "01/01/00"},     {"151", {2026, 12, 22}, "01/01/00"},
      {"-3", {2026, 12, 22}, "01/01/00"},    {"", {2026, 12, 22}, "01/01/00"},
  };
  for (const Case& c : cases) {
    DropOptions o = options_for(false);
    o.today = c.today;
    EXPECT_EQ(line(Layout::kDoorSys, 32, {{5, c.age}}, o), c.birth) << c.age;
  }
}

TEST(DoorSys, NumbersAndLimits) {
  for (auto [seconds, clock] : {std::pair{"0", "00:00"},
                                {"59", "00:00"},
                                {"3599", "00:59"},
                                {"45000", "12:30"},
                                {"86399", "23:59"},
                                {"86400", "00:00"},
                                {"-1", "00:00"},
                                {"abc", "00:00"}}) {
    EXPECT_EQ(line(Layout::kDoorSys, 44, {{24, seconds}}, options_for(false)), clock) << seconds;
  }
  for (auto [width, lines] : {std::pair{"25", "25"},
                              {"50", "50"},
                              {"0", "25"},
                              {"-4", "25"},
                              {"x", "25"},
                              {"43r", "43"}}) {
    EXPECT_EQ(line(Layout::kDoorSys, 21, {{10, width}}, options_for(false)), lines) << width;
  }
  const auto junk =
      lines_of(Layout::kDoorSys, {{26, "1,024"}, {27, " 12 files"}, {28, "4096k"}, {29, "lots"}},
               options_for(false));
  EXPECT_EQ(junk[27], "12");
  EXPECT_EQ(junk[28], "0");
  EXPECT_EQ(junk[47], "1");
  EXPECT_EQ(junk[48], "4096");
  // Paths and the sysop's name are cut to 77 characters, so no later line moves.
  const std::string long_text(100, 'p');
  const auto cut = lines_of(Layout::kDoorSys, {{17, long_text}, {18, long_text}, {23, long_text}},
                            options_for(false));
  for (int i : {32, 33, 34}) EXPECT_EQ(cut[static_cast<std::size_t>(i)], long_text.substr(0, 77));
  EXPECT_EQ(cut.size(), 52u);
  ChainRecord with_settings = record({});
  with_settings.password = "PW";
  with_settings.phone = "PHONE";
  const auto set = split_dos(
      render(Layout::kDoorSys, derive_values(with_settings, options_for(false, true, false, 999))));
  EXPECT_EQ(set[3], "999");
  EXPECT_EQ(set[11], "PHONE");
  EXPECT_EQ(set[12], "PHONE");
  EXPECT_EQ(set[13], "PW");
  EXPECT_EQ(set[19], "GR");
}

TEST(DoorKit, ChainTxtNamesUnpaddedChosenOnLine3) {
  const std::map<int, std::string> names = {{2, "dark knight"},
                                            {3, "Maximilian Alexander Konstantin von Habsburg"}};
  const auto seed = lines_of(Layout::kChain, names, options_for(false));
  EXPECT_EQ(seed[1], "Maximilian Alexander Konstantin von Habsburg");  // padded names as read
  EXPECT_EQ(seed[2], "dark knight" + std::string(29, ' '));
  const auto real = lines_of(Layout::kChain, names, options_for(false, false, true));
  // The chosen one, 32 at most, without the space the cut left: door kits compare names.
  EXPECT_EQ(real[2], "Maximilian Alexander Konstantin");
  EXPECT_EQ(real[1], "dark knight");  // as the board wrote it
  const auto alias = lines_of(Layout::kChain, names, options_for(true, false, true));
  EXPECT_EQ(alias[2], "dark knight");
  EXPECT_EQ(alias[1], "Maximilian Alexander Konstantin");
  EXPECT_EQ(alias.size(), 32u);
  // Nothing else moves.
  for (std::size_t i = 3; i < 32; ++i) EXPECT_EQ(real[i], seed[i]) << i + 1;
}

TEST(DoorKit, CallinfoAndDorinfo) {
  const std::map<int, std::string> local = {{3, "john mcdonald"}, {21, "KB"}, {10, "43"}};
  const auto seed = lines_of(Layout::kCallinfo, local, options_for(false));
  const auto kit = lines_of(Layout::kCallinfo, local, options_for(false, false, true));
  EXPECT_EQ(seed[0], "John McDonald" + std::string(27, ' '));
  EXPECT_EQ(kit[0], "John McDonald");
  EXPECT_EQ(seed[22], "80");
  EXPECT_EQ(kit[22], "43");
  EXPECT_EQ(seed[30], "9600");
  EXPECT_EQ(kit[30], "0");  // local
  EXPECT_EQ(line(Layout::kCallinfo, 31, {}, options_for(false, false, true)), "2400");
  for (std::size_t i = 1; i < 30; ++i) {
    if (i != 22) {
      EXPECT_EQ(kit[i], seed[i]) << i + 1;
    }
  }

  const std::map<int, std::string> dor = {{3, "mary o'brien-SMITH"}, {23, "Jane Q. Sysop"}};
  const auto dseed = lines_of(Layout::kDorinfo, dor, options_for(false));
  const auto dkit = lines_of(Layout::kDorinfo, dor, options_for(false, false, true));
  EXPECT_EQ(dseed[2], " ");
  EXPECT_EQ(dseed[7], " ");
  EXPECT_EQ(dkit[1], "Jane Q. Sysop");
  EXPECT_EQ(dkit[2], "");
  EXPECT_EQ(dkit[6], "Mary O'Brien-smith");
  EXPECT_EQ(dkit[7], "");
  for (const std::string& l : dkit) EXPECT_NE(l, " ");
}

TEST(DropFileName, NodeLetters) {
  for (auto [node, name] : {std::pair{1, "dorinfo1.def"},
                            {2, "dorinfo2.def"},
                            {9, "dorinfo9.def"},
                            {10, "dorinfoA.def"},
                            {11, "dorinfoB.def"},
                            {35, "dorinfoZ.def"},
                            {36, "dorinfo1.def"},
                            {999, "dorinfo1.def"}}) {
    EXPECT_EQ(drop_file_name(Layout::kDorinfo, node), name) << node;
  }
  EXPECT_EQ(drop_file_name(Layout::kDoorSys, 7), "door.sys");
  EXPECT_EQ(drop_file_name(Layout::kDoor32, 7), "door32.sys");
  EXPECT_EQ(drop_file_name(Layout::kChain, 7), "chain.txt");
  EXPECT_EQ(drop_file_name(Layout::kCallinfo, 7), "callinfo.bbs");
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// BBSDEV.DRP's access level names the sysop and the co-sysop, and its connection reaches
// DOOR32.SYS by its name: winserial is a handle of type 1, serial none of DOOR32.SYS's, and a
// socket's descriptor 0 is a descriptor.
TEST(Bbsdev, AccessLevelAndConnections) {
  for (auto [changes, level] : {std::pair{std::map<int, std::string>{{13, "1"}}, "sysop"},
                                {std::map<int, std::string>{{12, "1"}}, "cosysop"},
                                {std::map<int, std::string>{}, "50"}}) {
    EXPECT_EQ(line(Layout::kBbsdev, 17, changes, options_for(true)), level);
  }
  struct Case {
    const char* type;
    const char* parameter;
    const char* door32_type;
    const char* door32_handle;
  };
  for (const Case& c : {Case{"winserial", "5", "1", "5"}, Case{"serial", "5", "0", "0"},
                        Case{"socket", "0", "2", "0"}, Case{"socket", "7", "2", "7"},
                        Case{"stdio", "", "0", "0"}}) {
    SCOPED_TRACE(std::string(c.type) + " " + c.parameter);
    std::vector<std::string> drp(19, "");
    drp[0] = "1.0";
    drp[1] = c.type;
    drp[2] = c.parameter;
    drp[3] = "Bob";
    const LayoutRead read = read_layout(Layout::kBbsdev, drp, Date{2026, 12, 22}, 0);
    DropOptions o = options_for(true);
    o.run.from = Layout::kBbsdev;
    const std::vector<std::string> door32 =
        split_dos(render(Layout::kDoor32, derive_values(read.record, o)));
    EXPECT_EQ(door32.at(0), c.door32_type);
    EXPECT_EQ(door32.at(1), c.door32_handle);
  }
}

}  // namespace
}  // namespace doorutil

namespace doorutil {
namespace {

// DORINFO line 5's parity: a letter of N E O M S and two digits, either order, letter first; a
// parity whose stop bit or data bits are no digit is written as N,8,1.
TEST(Dorinfo, ParityNeedsALetterAndTwoDigits) {
  for (auto [parity, written] : {std::pair{"8N1", "N,8,1"},
                                 {"E71", "E,7,1"},
                                 {"7o2", "O,7,2"},
                                 {"8NX", "N,8,1"},
                                 {"N8X", "N,8,1"},
                                 {"XN1", "N,8,1"},
                                 {"8X1", "N,8,1"},
                                 {"N81", "N,8,1"},
                                 {"", "N,8,1"}}) {
    const std::string line5 = line(Layout::kDorinfo, 5, {{30, parity}}, options_for(true));
    EXPECT_TRUE(line5.ends_with(std::string(" BAUD,") + written)) << parity << ": " << line5;
  }
}

}  // namespace
}  // namespace doorutil
