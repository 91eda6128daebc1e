// A plain remote session in each layout, as lines, for the tests of reading and explaining.
#pragma once

#include <string>
#include <vector>

#include "chain_lines.h"
#include "doorutil/layouts.h"

namespace testing_support {

// Returns a fresh vector, so a test may change its copy freely. Most layouts are positional: an
// entry's index is its meaning, and adding or dropping one shifts all that follow. The caller is
// Ann Lee throughout, but some details differ between layouts, so expected values must be taken
// from the layout under test.
inline std::vector<std::string> sample_lines(doorutil::Layout layout) {
  using doorutil::Layout;
  // There is no default label, which lets a compiler that checks enum switches point out a layout
  // without a sample.
  switch (layout) {
    case Layout::kChain:
      return chain_lines();
    case Layout::kDoorSys:
      // Has 52 entries, and the empty one near the end is a blank line that keeps its place. The
      // time left is given twice, as 1800 seconds and then 30 minutes, so the two must be changed
      // together.
      return {"COM2:",    "19200",   "8",        "4",        "38400",    "Y",  "N",   "N",
              "N",        "Ann Lee", "Here",     "555-0100", "555-0101", "PW", "40",  "3",
              "12/01/26", "1800",    "30",       "GR",       "24",       "N",  "1",   "1",
              "12/31/99", "9",       "Z",        "5",        "6",        "0",  "999", "03/14/85",
              "D:\\DATA", "D:\\GF",  "Sy Sop",   "Annie",    "00:00",    "Y",  "N",   "N",
              "7",        "0",       "12/01/26", "09:30",    "00:00",    "99", "0",   "100",
              "200",      "",        "0",        "0"};
    case Layout::kDoor32:
      // The handle is 1234 here but 7 in the kBbsdev and kDoordrop samples.
      return {"2", "1234", "19200", "Board 1.0", "9", "Ann Lee", "Annie", "40", "30", "1", "4"};
    case Layout::kDorinfo:
      // First and last names are separate lines, for the sysop as well as the caller, and the
      // speed is the leading number of a longer text. The alias Annie does not appear.
      return {"The Board", "Sy", "Sop", "COM2", "38400 BAUD,N,8,1", "0", "ANN", "LEE",
              "Here",      "1",  "40",  "30"};
    case Layout::kBbsdev:
      // Holds a fixed UTC time, one hour after the FILE_TIME of the kDoordrop sample, so what a
      // test makes of it can depend on the clock it sets.
      return {"1.0",
              "socket",
              "7",
              "Annie",
              "9",
              "80",
              "24",
              "Y",
              "N",
              "SyncTERM 1.2",
              "2026-12-22T01:00:00Z",
              "IBM437",
              "en-US",
              "Board 1.0",
              "The Board",
              "Sy Sop",
              "40",
              "4",
              "N"};
    case Layout::kTribbs:
      return {"9",        "Ann Lee", "PW",        "40",     "N",     "Y",     "30",
              "555-0100", "Here",    "03/14/85",  "4",      "2",     "19200", "38400",
              "Y",        "Y",       "The Board", "Sy Sop", "Annie", "N"};
    case Layout::kSfdoors:
      // The clock time 09:30 of other samples appears here as numbers counted from midnight: 34200
      // seconds is 9 * 3600 + 30 * 60, and 570 minutes is 9 * 60 + 30. Flags are the words TRUE
      // and FALSE, not Y and N.
      return {"9",        "Ann Lee", "PW",    "Ann",   "19200", "2",   "30",       "34200",
              "D:\\DATA", "TRUE",    "40",    "5",     "6",     "30",  "570",      "0",
              "FALSE",    "FALSE",   "FALSE", "38400", "TRUE",  "0",   "0",        "4",
              "0",        "0",       "0",     "0",     "100",   "200", "555-0100", "Here"};
    case Layout::kDoorfile:
      // The space after the first 1 is part of the line and must survive reformatting.
      return {"Annie", "1 ", "1", "24", "19200", "2", "30", "Ann Lee"};
    case Layout::kCallinfo:
      // The caller's name is in capitals as in kDorinfo, but on one line.
      return {
          "ANN LEE", "0",    "Here",     "40",   "30",  "COLOR", "PW", "9",        "0",
          "0",       "0",    "ABCDE",    "0",    "0",   "0",     "0",  "555-0100", "12/01/26 00:01",
          "NOVICE",  "Z",    "12/01/26", "1",    "132", "1",     "5",  "6",        "E71",
          "REMOTE",  "COM2", "41",       "38400"};
    case Layout::kDoordrop:
      // Values are named by section and key instead of by position, and the first line is a
      // comment. TIME_LEFT is in seconds, so 1800 matches the 30 minutes elsewhere. The level 40
      // sits in an extension section of its own.
      return {"; a remote caller on a socket",
              "[file]",
              "FILE_TIME=2026-12-22T00:00:00+00:00",
              "[system]",
              "SYS_SOFTWARE=Board 1.0",
              "SYS_NAME=The Board",
              "SYS_OP=Sy Sop",
              "SYS_NODE_NUM=4",
              "[comm]",
              "COMM_TYPE=socket",
              "COMM_HANDLE=7",
              "COMM_CHARSET=CP437",
              "COMM_RATE=19200",
              "[user]",
              "USER_ALIAS=Annie",
              "USER_NUMBER=9",
              "USER_KEY=9",
              "USER_REALNAME=Ann Lee",
              "USER_LOCATION=Here",
              "USER_BIRTHDATE=1985-03-14",
              "[terminal]",
              "TERM_COLS=80",
              "TERM_ROWS=24",
              "TERM_TYPE=ansi",
              "[session]",
              "TIME_LEFT=1800",
              "[x-chainconv]",
              "X_CHAINCONV_LEVEL=40"};
    // The binary layouts: the text of each field, in the order of the table.
    case Layout::kExitinfo:
      // These strings are not lines of a file; a test has to pair them with the layout's fields by
      // index. Empty strings hold the place of fields without text. As in kSfdoors, 34200 is 09:30
      // in seconds.
      return {"QuickBBS 2.75",
              "19200",
              "0",
              "Ann Lee",
              "",
              "Here",
              "PW",
              "555-0100",
              "555-0101",
              "12-01-26",
              "14",
              "40",
              "3",
              "5",
              "6",
              "7",
              "24",
              "09:30",
              "12-01-26",
              "30",
              "34200",
              "9",
              "",
              "1",
              "1",
              "1",
              "24",
              "1",
              "1",
              "0"};
    case Layout::kPcboard:
      // The leading space in " 0" is part of the expected text and gives it the same two
      // characters as "-1"; a plain "0" is a different string. Here 570 is 09:30 in minutes.
      return {"PCBoard 14.5",
              "-1",
              " 0",
              " 0",
              " 0",
              "",
              "-1",
              "Y",
              "A",
              "38400",
              "19200",
              "9",
              "Ann",
              "PW",
              "570",
              "0",
              "09:30",
              "30",
              "",
              "Ann Lee",
              "30",
              "4",
              "00:00",
              " 0",
              " 0",
              "2",
              "",
              "",
              "1",
              "Y",
              "N"};
    case Layout::kUsers:
      // Carries the full name but not the alias Annie, so a test cannot expect an alias from it.
      return {"1530", "0",  "218", "Ann Lee", "Here", "PW",   "555-0100", "555-0101", "0",
              "Z",    "40", "24",  "3",       "5",    "7168", "6144",     "9",        "0"};
  }
  // Reached only for a value that matches no case; the caller then gets an empty list, not an
  // error.
  return {};
}

}  // namespace testing_support
