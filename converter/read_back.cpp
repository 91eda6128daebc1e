// The door's changes, within their limits, how the log names them, and their way into the
// board's file.
#include "converter/read_back.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "converter/converter.h"
#include "doorutil/drop_file.h"
#include "doorutil/platform.h"

namespace converter {
namespace {

using doorutil::Record;
using doorutil::Value;

// The values a door may change, in the order the log names them, and how each is kept.
struct Kept {
  // The key by which apply_changes and read_back_field find a change's row here.
  Value value;
  std::string_view name;
  std::string Record::*count;  // a count's text, or nothing for the time and the level
};
constexpr Kept kKept[] = {{Value::kTimeLeft, "time", nullptr},
                          {Value::kUploads, "uploads", &Record::uploads},
                          {Value::kDownloads, "downloads", &Record::downloads},
                          {Value::kUploadK, "upload KB", &Record::k_uploaded},
                          {Value::kDownloadK, "download KB", &Record::k_downloaded},
                          {Value::kSecurity, "security", nullptr}};

// Reads one row's value from a record. A time the record lacks comes back empty, and door_changes
// then leaves it out.
std::optional<std::int64_t> of(const Record& r, const Kept& k) {
  if (k.count != nullptr) return doorutil::integer_value(r.*k.count);
  if (k.value == Value::kSecurity) return r.security;
  return r.seconds_left;
}

// The test comes before the addition, since signed overflow is undefined. Only a positive b is
// guarded, which is all door_changes passes.
std::int64_t saturated_sum(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  return b > 0 && a > kMax - b ? kMax : a + b;
}

}  // namespace

std::vector<BackValue> door_changes(const Record& board, const Record& written, const Record& door,
                                    doorutil::Layout board_layout, doorutil::Layout door_layout) {
  std::vector<BackValue> out;
  for (const Kept& k : kKept) {
    if (doorutil::value_lines(board_layout, k.value).empty() ||
        doorutil::value_lines(door_layout, k.value).empty()) {
      continue;
    }
    const auto b = of(board, k);
    const auto w = of(written, k);
    const auto d = of(door, k);
    if (!b || !w || !d) continue;
    std::int64_t now = *b;
    if (k.count != nullptr) {
      // The door's additions count, not its total: with 10 on the board, 10 written and 12 left by
      // the door, the board gets 12; with 8 left it keeps 10.
      if (*d > *w) now = saturated_sum(*b, *d - *w);
    } else if (k.value == Value::kTimeLeft) {
      // No more is taken than the door was given.
      const std::int64_t left = std::max<std::int64_t>(*d, 0);
      // What was used is measured against the time written, which --max-minutes may have lowered:
      // with 3600 seconds on the board, 1800 written and 1200 left, 600 were used and the board
      // gets 3000.
      if (left < *w) now = std::max<std::int64_t>(0, *b - (*w - left));
    } else if (*d < *w) {
      // A level below the one written is taken as it stands, but not under 0 nor over the board's:
      // 50 lowered to 30 gives 30, and -5 gives 0.
      now = std::clamp<std::int64_t>(*d, 0, *b);
    }
    if (now != *b) out.push_back({k.value, *b, now});
  }
  return out;
}

void apply_changes(Record& board, std::span<const BackValue> changes) {
  for (const BackValue& c : changes) {
    for (const Kept& k : kKept) {
      if (k.value != c.value) continue;
      if (k.count != nullptr) {
        board.*k.count = std::to_string(c.now);
      } else if (k.value == Value::kSecurity) {
        // door_changes gives no level above the one this field held, so the narrowing keeps the
        // value.
        board.security = static_cast<std::int16_t>(c.now);
      } else {
        board.seconds_left = c.now;
        // The new time is in whole seconds, so no leftover fraction may stay with it.
        board.part_second = false;
      }
    }
  }
}

std::string read_back_field(std::span<const BackValue> changes) {
  if (changes.empty()) return "read back: nothing changed";
  std::string out = "read back:";
  for (const BackValue& c : changes) {
    for (const Kept& k : kKept) {
      if (k.value != c.value) continue;
      const bool time = k.value == Value::kTimeLeft;
      // A colon at the end marks the first entry. Minutes are cut, not rounded, so a drop from
      // 3599 to 3550 seconds reads "time 59 (was 59)".
      out += (out.back() == ':' ? " " : ", ") + std::string(k.name) + " " +
             std::to_string(time ? c.now / 60 : c.now) + " (was " +
             std::to_string(time ? c.was / 60 : c.was) + ")";
    }
  }
  return out;
}

using doorutil::Failure;
using doorutil::FailureKind;

// The checks run from the cheapest to the file's contents, and the board's file is written last,
// so a return before that write leaves it as it was.
std::string read_back_door(const doorutil::RunConfig& config, const ReadBackFiles& f,
                           doorutil::Terminal& terminal) {
  const std::string no = "not read back: ";
  if (f.described) return no + "a --layout file's layout";
  if (!doorutil::platform::private_directory(f.door_dir)) {
    return no + "the door's directory is shared";
  }
  const std::string& kind = f.door_kind;
  // The board's request is the base, so the door's file is read with the same run settings, date
  // and clock; only what names the file and what is kept differ.
  doorutil::ReadRequest request = f.board;
  request.run.from = f.door_layout;
  request.name = f.door_name;
  request.keep_lines = false;
  request.keep_bytes = true;
  doorutil::Console quiet(terminal, false);
  auto door = doorutil::read_drop_file(f.door_dir, request, quiet);
  if (!door) {
    const Failure& why = door.failure();
    if (why.kind == FailureKind::kCantOpen) {
      return no + "the door's " + kind + " could not be read" +
             (why.reason.empty() ? "" : " (" + why.reason + ")");
    }
    if (why.kind == FailureKind::kTooFewLines || why.kind == FailureKind::kTooShort) {
      return no + "the door's " + kind + " is shorter than written";
    }
    return no + "the door's file is no " + kind;
  }
  // The text as written goes through the same reader as the door's file, so whatever the layout
  // rounds or cuts is the same on both sides and does not look like the door's change.
  const doorutil::DropParse parsed = doorutil::parse_drop(f.door_content, request, f.door_name);
  if (!parsed.read) return no + "the door's file is no " + kind;
  const doorutil::DropRead& written = *parsed.read;
  // The reader may accept a file that was cut off. Text is compared by lines, since a door may
  // write a shorter number; a binary record by bytes. A longer file passes.
  const bool shorter = doorutil::layout_facts(f.door_layout).binary()
                           ? door->bytes.size() < f.door_content.size()
                           : door->line_count < written.line_count;
  if (shorter) return no + "the door's " + kind + " is shorter than written";
  // A file of another caller, or of another layout read as this one, names someone else.
  const doorutil::Record& d = door->record;
  const doorutil::Record& w = written.record;
  // Case and trailing spaces are ignored, so a door that writes "SYSOP  " for "Sysop" still names
  // the same caller.
  if (d.user_number != w.user_number ||
      !doorutil::same_case_blind(doorutil::without_trailing_spaces(d.alias),
                                 doorutil::without_trailing_spaces(w.alias)) ||
      !doorutil::same_case_blind(doorutil::without_trailing_spaces(d.real_name),
                                 doorutil::without_trailing_spaces(w.real_name))) {
    return no + "the door's " + kind + " names another caller";
  }
  // The record the conversion used may have its time capped, so the board's values are read afresh
  // from the bytes kept before the door ran.
  const doorutil::DropParse board = doorutil::parse_drop(f.board_bytes, f.board, f.board_path);
  if (!board.read) return no + "the board's file could not be read again";
  const std::vector<BackValue> changes =
      door_changes(board.read->record, w, d, config.from, f.door_layout);
  if (changes.empty()) return read_back_field(changes);
  doorutil::DropRead now = *board.read;
  apply_changes(now.record, changes);
  RunConfig as_board = config;
  // The values are now derived for the board's own layout, and --comm, which describes the door's
  // connection, must not reach its file.
  as_board.out = config.from;
  as_board.comm.reset();
  // The options point to the lines in now, so it must stay in place while they are used.
  const doorutil::DropOptions options =
      drop_options(as_board, now, false, false, f.board.today, f.board.clock);
  const doorutil::DropValues values = doorutil::derive_values(now.record, options);
  std::vector<int> lines;
  for (const BackValue& c : changes) {
    // A layout may carry one value on several lines; all of them are replaced, so that they agree.
    for (int n : doorutil::value_lines(config.from, c.value)) lines.push_back(n);
  }
  const auto patched = doorutil::rewrite_lines(config.from, f.board_bytes, lines, values);
  if (!patched) return no + "the board's file cannot be changed in place";
  // The name comes from the path that was read, so the new contents replace that very file.
  const std::string name = doorutil::platform::split_file_path(f.board_path).second;
  if (auto failure = doorutil::write_drop_file(f.board_dir, name, *patched)) {
    doorutil::Console console(terminal, false);
    // The status report returns is dropped: the run still ends with the door's, and the log's
    // field carries the failure.
    report(*failure, console);
    return no + logged(*failure);
  }
  return read_back_field(changes);
}

}  // namespace converter
