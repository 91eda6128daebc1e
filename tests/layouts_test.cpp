// The values the layouts share (speeds, the time left, the names as the board wrote them, the
// cuts, control characters, the local test), the door-kit form and the DORINFOn.DEF names.
#include <gtest/gtest.h>

#include <array>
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

using testing_support::line_of;
using testing_support::lines_of;
using testing_support::options_for;
using testing_support::sample_record;

// Connect and port speed from lines 20, 21 and 31.
struct SpeedCase {
  const char* connect_speed;
  const char* com_port;
  const char* port_speed;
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
    SCOPED_TRACE(std::string(c.connect_speed) + "/" + c.com_port + "/" + c.port_speed);
    const std::map<int, std::string> changes = {
        {20, c.connect_speed}, {21, c.com_port}, {31, c.port_speed}};
    const auto door = lines_of(Layout::kDoorSys, changes, options_for(false));
    EXPECT_EQ(door[0], c.door_line1);
    EXPECT_EQ(door[1], c.connect);
    EXPECT_EQ(door[4], c.port);
    EXPECT_EQ(line_of(Layout::kDoor32, 3, changes, options_for(false)), c.door32_speed);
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
    EXPECT_EQ(line_of(Layout::kDoorSys, 18, {{16, seconds}}, options_for(false)), whole);
    EXPECT_EQ(line_of(Layout::kDoorSys, 19, {{16, seconds}}, options_for(false)), minutes);
    EXPECT_EQ(line_of(Layout::kDoor32, 9, {{16, seconds}}, options_for(false)), minutes);
  }
  // The older layouts keep their own rule, sign included.
  EXPECT_EQ(line_of(Layout::kCallinfo, 5, {{16, "-90"}}, options_for(false)), "-1");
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
          line_of(c.layout, c.line, {{c.chain_line, text}}, options_for(false));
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
    EXPECT_EQ(line_of(c.layout, c.line, {{c.chain_line, utf8}}, options_for(false)),
              std::string(c.cut - 1, 'x'));
    EXPECT_EQ(line_of(c.layout, c.line, {{c.chain_line, euro}}, options_for(false)),
              std::string(c.cut - 2, 'x'));
    EXPECT_EQ(line_of(c.layout, c.line, {{c.chain_line, wide + "!"}}, options_for(false)), wide);
    EXPECT_EQ(line_of(c.layout, c.line, {{c.chain_line, cp437}}, options_for(false)),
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
  EXPECT_EQ(line_of(Layout::kChain, 2, lines, options_for(true)), "Dark?[2JKnight");
  EXPECT_EQ(line_of(Layout::kDoorSys, 10, lines, options_for(false)), "Bell?Tab?Del?");
  EXPECT_EQ(line_of(Layout::kDorinfo, 1, lines, options_for(false)), "Tower? BBS");
  // Numeric lines are written from their values: a tab before the digits is white space.
  EXPECT_EQ(line_of(Layout::kDoorSys, 15, {{11, "\t42"}}, options_for(false)), "42");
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
    EXPECT_EQ(line_of(Layout::kCallinfo, 28, c.lines, options_for(false)),
              c.local ? "LOCAL" : "REMOTE");
    EXPECT_EQ(line_of(Layout::kCallinfo, 31, c.lines, options_for(false, false, true)) == "0",
              c.local);
    EXPECT_EQ(line_of(Layout::kDorinfo, 4, c.lines, options_for(false)) == "COM0", c.local);
    EXPECT_EQ(line_of(Layout::kDoorSys, 1, c.lines, options_for(false)) == "COM0:", c.local);
    EXPECT_EQ(line_of(Layout::kDoor32, 3, c.lines, options_for(false)) == "0", c.local);
    // The door-kit CHAIN.TXT marks a local session on both lines, as OpenDoors reads line 20.
    const auto kit = lines_of(Layout::kChain, c.lines, options_for(false, false, true));
    EXPECT_EQ(kit[19] == "KB" && kit[20] == "KB", c.local);
    // Without /K, CHAIN.TXT writes the lines as read.
    const auto padded = lines_of(Layout::kChain, c.lines, options_for(false));
    const auto plain = chain_lines(c.lines);
    EXPECT_EQ(padded[19], plain[19]);
    EXPECT_EQ(padded[20], plain[20]);
  }
}

TEST(DoorKit, ChainTxtNamesUnpaddedChosenOnLine3) {
  const std::map<int, std::string> names = {{2, "dark knight"},
                                            {3, "Maximilian Alexander Konstantin von Habsburg"}};
  const auto padded = lines_of(Layout::kChain, names, options_for(false));
  EXPECT_EQ(padded[1], "Maximilian Alexander Konstantin von Habsburg");  // padded names as read
  EXPECT_EQ(padded[2], "dark knight" + std::string(29, ' '));
  const auto real = lines_of(Layout::kChain, names, options_for(false, false, true));
  // The chosen one, 32 at most, without the space the cut left: door kits compare names.
  EXPECT_EQ(real[2], "Maximilian Alexander Konstantin");
  EXPECT_EQ(real[1], "dark knight");  // as the board wrote it
  const auto alias = lines_of(Layout::kChain, names, options_for(true, false, true));
  EXPECT_EQ(alias[2], "dark knight");
  EXPECT_EQ(alias[1], "Maximilian Alexander Konstantin");
  EXPECT_EQ(alias.size(), 32u);
  // Nothing else moves.
  for (std::size_t i = 3; i < 32; ++i) EXPECT_EQ(real[i], padded[i]) << i + 1;
}

TEST(DoorKit, CallinfoAndDorinfo) {
  const std::map<int, std::string> local = {{3, "john mcdonald"}, {21, "KB"}, {10, "43"}};
  const auto padded = lines_of(Layout::kCallinfo, local, options_for(false));
  const auto kit = lines_of(Layout::kCallinfo, local, options_for(false, false, true));
  EXPECT_EQ(padded[0], "John McDonald" + std::string(27, ' '));
  EXPECT_EQ(kit[0], "John McDonald");
  EXPECT_EQ(padded[22], "80");
  EXPECT_EQ(kit[22], "43");
  // Without /K, CHAIN.TXT's columns line is passed on as the board wrote it.
  EXPECT_EQ(line_of(Layout::kCallinfo, 23, {{9, "0132 "}}, options_for(false)), "0132 ");
  EXPECT_EQ(padded[30], "9600");
  EXPECT_EQ(kit[30], "0");  // local
  EXPECT_EQ(line_of(Layout::kCallinfo, 31, {}, options_for(false, false, true)), "2400");
  for (std::size_t i = 1; i < 30; ++i) {
    if (i != 22) {
      EXPECT_EQ(kit[i], padded[i]) << i + 1;
    }
  }

  const std::map<int, std::string> dor = {{3, "mary o'brien-SMITH"}, {23, "Jane Q. Sysop"}};
  const auto dpadded = lines_of(Layout::kDorinfo, dor, options_for(false));
  const auto dkit = lines_of(Layout::kDorinfo, dor, options_for(false, false, true));
  EXPECT_EQ(dpadded[2], " ");
  EXPECT_EQ(dpadded[7], " ");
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
  // The other boards' rules, read and written alike.
  using N = DorinfoNames;
  const int nodes[] = {1, 9, 10, 11, 16, 35, 36, 37, 255, 999};
  const std::pair<N, std::array<const char*, 10>> rules[] = {
      {N::kOpenDoors, {"1", "9", "A", "B", "G", "Z", "1", "1", "1", "1"}},
      {N::kQuickBbs, {"1", "9", "0", "A", "F", "Y", "Z", "1", "1", "1"}},
      {N::kSynchronet, {"1", "9", "A", "B", "10", "23", "24", "25", "FF", "3E7"}},
      {N::kEnigma, {"1", "9", "0", "a", "f", "y", "z", "1", "1", "1"}},
      {N::kOne, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}},
  };
  for (const auto& [rule, parts] : rules) {
    for (std::size_t i = 0; i < std::size(nodes); ++i) {
      EXPECT_EQ(drop_file_name(Layout::kDorinfo, nodes[i], rule),
                std::string("dorinfo") + parts[i] + ".def")
          << "rule " << static_cast<int>(rule) << " node " << nodes[i];
    }
  }
  EXPECT_EQ(drop_file_name(Layout::kDoorSys, 7, N::kOne), "door.sys");
  EXPECT_EQ(drop_file_name(Layout::kDoorSys, 7), "door.sys");
  EXPECT_EQ(drop_file_name(Layout::kDoor32, 7), "door32.sys");
  EXPECT_EQ(drop_file_name(Layout::kChain, 7), "chain.txt");
  EXPECT_EQ(drop_file_name(Layout::kCallinfo, 7), "callinfo.bbs");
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
    const std::string line5 = line_of(Layout::kDorinfo, 5, {{30, parity}}, options_for(true));
    EXPECT_TRUE(line5.ends_with(std::string(" BAUD,") + written)) << parity << ": " << line5;
  }
}

}  // namespace
}  // namespace doorutil
