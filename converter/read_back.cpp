// The door's changes, within their limits, and how the log names them.
#include "converter/read_back.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace converter {
namespace {

using doorutil::Record;
using doorutil::Value;

// The values a door may change, in the order the log names them, and how each is kept.
struct Kept {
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

std::optional<std::int64_t> of(const Record& r, const Kept& k) {
  if (k.count != nullptr) return doorutil::integer_value(r.*k.count);
  if (k.value == Value::kSecurity) return r.security;
  return r.seconds_left;
}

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
      if (*d > *w) now = saturated_sum(*b, *d - *w);
    } else if (k.value == Value::kTimeLeft) {
      // No more is taken than the door was given.
      const std::int64_t left = std::max<std::int64_t>(*d, 0);
      if (left < *w) now = std::max<std::int64_t>(0, *b - (*w - left));
    } else if (*d < *w) {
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
        board.security = static_cast<std::int16_t>(c.now);
      } else {
        board.seconds_left = c.now;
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
      out += (out.back() == ':' ? " " : ", ") + std::string(k.name) + " " +
             std::to_string(time ? c.now / 60 : c.now) + " (was " +
             std::to_string(time ? c.was / 60 : c.was) + ")";
    }
  }
  return out;
}

}  // namespace converter
