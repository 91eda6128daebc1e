// What a door's changes become in the board's file: the time the door took off the board's, the
// counts it added on the board's, a level only lowered, and how the log names them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "converter/read_back.h"

namespace {

using converter::BackValue;
using doorutil::Layout;
using doorutil::Record;
using doorutil::Value;

Record with(std::optional<std::int64_t> seconds, std::int16_t level, const char* uploads,
            const char* k_down = "0") {
  Record r;
  r.seconds_left = seconds;
  r.security = level;
  r.uploads = uploads;
  r.k_downloaded = k_down;
  return r;
}

std::string changes(const Record& board, const Record& written, const Record& door,
                    Layout board_layout = Layout::kDoorSys, Layout door_layout = Layout::kDoorSys) {
  return converter::read_back_field(
      converter::door_changes(board, written, door, board_layout, door_layout));
}

TEST(DoorChanges, OnlyWhatTheDoorTookOrAddedGoesBack) {
  struct Case {
    const char* what;
    Record board, written, door;
    std::string field;
  };
  const Record board = with(3540, 30, "3", "900");
  for (const Case& c : {
           Case{"untouched", board, board, board, "read back: nothing changed"},
           Case{"ten minutes used", board, board, with(2940, 30, "3", "900"),
                "read back: time 49 (was 59)"},
           // Written capped at 30 minutes, 20 left: the caller used 10 of the board's 59.
           Case{"capped", board, with(1800, 30, "3", "900"), with(1200, 30, "3", "900"),
                "read back: time 49 (was 59)"},
           Case{"more time", board, board, with(4000, 30, "3", "900"),
                "read back: nothing changed"},
           // A time below 0 is none left: no more than was given is taken.
           Case{"below zero, capped", board, with(1800, 30, "3", "900"), with(-600, 30, "3", "900"),
                "read back: time 29 (was 59)"},
           Case{"below zero", board, board, with(-100, 30, "3", "900"),
                "read back: time 0 (was 59)"},
           Case{"an upload and 100K down", board, board, with(3540, 30, "4", "1000"),
                "read back: uploads 4 (was 3), download KB 1000 (was 900)"},
           // What the door added goes on the board's count, not the one written.
           Case{"board's count higher", with(3540, 30, "10", "900"), board,
                with(3540, 30, "4", "900"), "read back: uploads 11 (was 10)"},
           // Counts the door wrote lower are the board's still.
           Case{"counts lowered", board, board, with(3540, 30, "0", "0"),
                "read back: nothing changed"},
           Case{"level lowered", board, board, with(3540, 5, "3", "900"),
                "read back: security 5 (was 30)"},
           Case{"level raised", board, board, with(3540, 99, "3", "900"),
                "read back: nothing changed"},
           Case{"level below zero", board, board, with(3540, -1, "3", "900"),
                "read back: security 0 (was 30)"},
           // The board's level lower than the one written: never raised to the door's.
           Case{"board's level lower", with(3540, 10, "3", "900"), board,
                with(3540, 20, "3", "900"), "read back: nothing changed"},
           Case{"no time in the board's file", with(std::nullopt, 30, "3", "900"), board,
                with(2940, 30, "3", "900"), "read back: nothing changed"},
       }) {
    EXPECT_EQ(changes(c.board, c.written, c.door), c.field) << c.what;
  }
}

// A value one of the two layouts lacks is never read back: DORINFO carries no uploads.
TEST(DoorChanges, OnlyValuesBothLayoutsCarry) {
  const Record board = with(3540, 30, "3");
  const Record door = with(2940, 30, "9");
  EXPECT_EQ(changes(board, board, door, Layout::kDoorSys, Layout::kDorinfo),
            "read back: time 49 (was 59)");
  EXPECT_EQ(changes(board, board, door, Layout::kDorinfo, Layout::kDoorSys),
            "read back: time 49 (was 59)");
  EXPECT_EQ(changes(board, board, door, Layout::kExitinfo, Layout::kDoorSys),
            "read back: time 49 (was 59), uploads 9 (was 3)");
}

TEST(DoorChanges, AppliedToTheBoardsRecord) {
  Record board = with(3540, 30, "3", "900");
  board.part_second = true;
  const std::vector<BackValue> c = {
      {Value::kTimeLeft, 3540, 2940}, {Value::kUploads, 3, 4}, {Value::kSecurity, 30, 5}};
  converter::apply_changes(board, c);
  EXPECT_EQ(board.seconds_left, 2940);
  EXPECT_FALSE(board.part_second);
  EXPECT_EQ(board.uploads, "4");
  EXPECT_EQ(board.security, 5);
  EXPECT_EQ(board.k_downloaded, "900");
}

}  // namespace
