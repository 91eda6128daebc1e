// Reading back what the door changed (--read-back): the values a door may change, taken from
// the file it was given, within limits that keep a door from raising a caller, and written into
// the board's own file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "doorutil/console.h"
#include "doorutil/drop_file.h"
#include "doorutil/layouts.h"
#include "doorutil/record.h"
#include "doorutil/run_config.h"

namespace converter {

// A value the door changed, as the board's file gets it: time left in seconds, or a count.
struct BackValue {
  doorutil::Value value;
  std::int64_t was;
  std::int64_t now;
};

// What goes back into the board's file: `board` as the board wrote it, `written` as chainconv
// wrote the door's file and `door` as the door left it, both read by the door's layout's reader.
// Only values both layouts carry count. The time goes back as the board's less what the door
// took, the counts as the board's plus what the door added, and the security level as the
// door's where it is lower: nothing is ever raised but a count, and no count is lowered.
std::vector<BackValue> door_changes(const doorutil::Record& board, const doorutil::Record& written,
                                    const doorutil::Record& door, doorutil::Layout board_layout,
                                    doorutil::Layout door_layout);
// The board's record with the changes in it.
void apply_changes(doorutil::Record& board, std::span<const BackValue> changes);
// The log's field: "read back: time 45 (was 59), uploads 4 (was 3)", the time in minutes;
// "read back: nothing changed" for none.
std::string read_back_field(std::span<const BackValue> changes);

// What the run keeps for reading back: the board's file as read and the door's as written.
struct ReadBackFiles {
  doorutil::ReadRequest board;  // what read the board's file, from `board_dir`
  std::string board_dir;
  std::string board_bytes;
  std::string board_path;
  doorutil::Layout door_layout = doorutil::Layout::kChain;
  bool described = false;  // the door's file is a --layout's, which is not read back
  std::string door_dir;
  std::string door_name;
  std::string door_kind;  // as messages name it: "DORINFO3.DEF"
  std::string door_content;
};

// After the door: what it changed in its file, written into the board's, within the limits of
// door_changes, and the log's field that says so, or why nothing was. The door's file is read
// back only from a private directory, by its layout's reader, whole and of the caller it was
// written for; the board's file is rewritten from its bytes as read, only the changed values'
// lines or fields replaced. A board's file that cannot be written is also reported on the screen.
std::string read_back_door(const doorutil::RunConfig& config, const ReadBackFiles& files,
                           doorutil::Terminal& terminal);

}  // namespace converter
