// BBSDEV.DRP: 19 lines of UTF-8, a named connection and a logoff time.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// No logoff time: as long as CHAIN.TXT's readers can hold.
constexpr std::int64_t kNoLimitSeconds = 32767;

const std::array<Line, 19> kBbsdev = {
    fixed("format version", "1.0"),  // 1
    Line{.name = "connection type",  // 2
         .value = Value::kConnection,
         .make = [](const V& v) { return v.connection.type; },
         .read =
             [](std::string_view t, Reading& r) {
               t = without_trailing_spaces(t);
               if (!bbsdev_connection_type(t)) return;
               r.record().connection = std::string(t);
               r.local = t == "local";
             },
         .rewrite = kOnComm},
    Line{.name = "connection parameter",  // 3
         .value = Value::kConnection,
         .make = [](const V& v) { return v.connection.parameter; },
         .read = [](std::string_view t, Reading& r) { r.record().connparam = trimmed(t); },
         .rewrite = kOnComm},
    // One name: a layout with a real-name line gets the alias there.
    made(
        "alias", Value::kAlias, [](const V& v) { return v.chosen_as_read; },  // 4
        read_name),
    made("user key", Value::kUserNumber,  // 5
         write_user_key,
         [](std::string_view t, Reading& r) {
           t = without_trailing_spaces(t);
           if (bbsdev_user_number_key(t)) read_user_number(t, r);
         }),
    made_number(
        "screen width", Value::kColumns, [](const V& v) { return num(v.columns); },  // 6
        [](std::string_view t, Reading& r) { r.record().usercolums = number_text(t); }),
    made_number(
        "screen height", Value::kScreenLines, [](const V& v) { return num(v.screen_lines); },  // 7
        [](std::string_view t, Reading& r) { r.record().userwidth = number_text(t); }),
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return write_yes_no(v.options.ansi); },  // 8
        [](std::string_view t, Reading& r) {
          if (yes_or_no(t).value_or(false)) r.out.caller_ansi = true;
        },
        kOnAnsi),
    made(
        "RIP", Value::kRip, [](const V& v) { return write_yes_no(v.record->rip); },  // 9
        [](std::string_view t, Reading& r) {
          // The other layouts mark a RIP caller as one with graphics.
          if (yes_or_no(t).value_or(false)) r.record().rip = r.out.caller_ansi = true;
        }),
    fixed("terminal version", ""),                      // 10
    made("logoff time", Value::kTimeLeft, logoff_time,  // 11
         [](std::string_view t, Reading& r) {
           const std::optional<std::int64_t> at = rfc3339_seconds(without_trailing_spaces(t));
           const std::int64_t left =
               at ? std::max<std::int64_t>(0, *at - r.clock) : kNoLimitSeconds;
           r.record().userseconds = num(left);
         }),
    made(
        "character set", Value::kCharset, [](const V& v) { return v.record->charset; },  // 12
        [](std::string_view t, Reading& r) {
          if (!without_trailing_spaces(t).empty()) r.record().charset = trimmed(t);
        }),
    field("language", Value::kLanguage, &ChainRecord::language),            // 13
    field("BBS software", Value::kBbsSoftware, &ChainRecord::bbssoftware),  // 14
    field("board name", Value::kBoardName, &ChainRecord::sysname),          // 15
    field("sysop", Value::kSysopName, &ChainRecord::syssysop),              // 16
    made(
        "access level", Value::kSecurity,  // 17
        [](const V& v) -> std::string {
          if (v.record->usersysop == "1") return "sysop";
          if (v.record->usercosys == "1") return "cosysop";
          return num(v.record->usersl);
        },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          r.sysop = same_case_blind(t, "sysop");
          r.cosysop = same_case_blind(t, "cosysop");
          if (r.sysop || r.cosysop) {
            r.record().usersl = 255;
          } else {
            read_security(t, r);
          }
        }),
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 18
    fixed("local display", "N"),                                        // 19
};

// Lacking: no ANSI, no RIP, and no limit on the time.
void start(Reading& r) {
  r.record().userseconds = num(kNoLimitSeconds);
}

// A socket without its descriptor is lacking: standard input and output.
void finish(Reading& r) {
  ChainRecord& record = r.record();
  if (record.connection == "socket" && !all_digits(record.connparam)) record.connection.clear();
}

}  // namespace

const Entry kBbsdevDrp{.letter = 'B',
                       .lines = kBbsdev,
                       .file_name = "BBSDEV.DRP",
                       .fewest = 19,
                       .limits = {},
                       .start = start,
                       .finish = finish,
                       .utf8 = true,
                       .clocked = true};

}  // namespace doorutil::layouts

namespace doorutil {

using layouts::all_digits;
using layouts::days_in_month;

bool bbsdev_connection_type(std::string_view t) {
  for (std::string_view k : {"local", "stdio", "socket", "serial", "winserial", "uart", "fossil"}) {
    if (t == k) return true;
  }
  return false;
}

bool bbsdev_user_number_key(std::string_view key) {
  key = without_trailing_spaces(key);
  return all_digits(key) && key.size() <= 5 && integer_value(key) <= 32767;
}

std::optional<std::int64_t> bbsdev_major_version(std::string_view line) {
  line = without_trailing_spaces(line);
  const std::size_t dot = line.find('.');
  const std::string_view major = line.substr(0, dot);
  if (!all_digits(major) || major.size() > 9) return std::nullopt;
  return integer_value(major);
}

std::optional<std::int64_t> rfc3339_seconds(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SS, an optional fraction, then Z or an offset +HH:MM / -HH:MM.
  const auto digits_at = [&](std::size_t at, std::size_t n) -> std::optional<int> {
    if (at + n > t.size() || !all_digits(t.substr(at, n))) return std::nullopt;
    return static_cast<int>(integer_value(t.substr(at, n)));
  };
  if (t.size() < 20 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != 't') ||
      t[13] != ':' || t[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits_at(0, 4), month = digits_at(5, 2), day = digits_at(8, 2);
  const auto hour = digits_at(11, 2), minute = digits_at(14, 2), second = digits_at(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*month, *year) || *hour > 23 ||
      *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::size_t i = 19;
  if (t[i] == '.') {
    const std::size_t start = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == start) return std::nullopt;
  }
  std::int64_t offset = 0;
  if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
    ++i;
  } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    const auto oh = digits_at(i + 1, 2), om = digits_at(i + 4, 2);
    if (!oh || !om || i + 3 >= t.size() || t[i + 3] != ':' || *oh > 23 || *om > 59) {
      return std::nullopt;
    }
    offset = (t[i] == '-' ? -1 : 1) * (*oh * 3600 + *om * 60);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // Days from 1970-01-01 to the civil date.
  const int y = *year - (*month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (*month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + *day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

}  // namespace doorutil

namespace doorutil::layouts {}  // namespace doorutil::layouts
