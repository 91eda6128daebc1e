// BBSDEV.DRP: 19 lines of UTF-8, a named connection and a logoff time.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/environment.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// A text, or what stands for it where it is empty.
const std::array<Line, 19> kBbsdev = {
    fixed("format version", "1.0"),  // 1
    Line{.name = "connection type",  // 2
         .value = Value::kConnection,
         .make = [](const V& v) { return v.connection.type; },
         .read =
             [](std::string_view t, Reading& r) {
               t = without_trailing_spaces(t);
               if (!bbsdev_connection_type(t)) return;
               r.record().connection.type = std::string(t);
               r.record().local = t == "local";
             },
         .rewrite = kOnComm},
    Line{.name = "connection parameter",  // 3
         .value = Value::kConnection,
         // Strict readers refuse a parameter beside a connection that takes none.
         .make =
             [](const V& v) {
               const std::string& type = v.connection.type;
               return type == "local" || type == "stdio" ? std::string() : v.connection.parameter;
             },
         .read = [](std::string_view t,
                    Reading& r) { r.record().connection.parameter = trimmed(t); },
         .rewrite = kOnComm},
    // The alias as the board wrote it, whatever the name choice: doors key their players on it.
    // One name: a layout with a real-name line gets the alias there.
    made(
        "user alias", Value::kAlias, [](const V& v) { return v.alias_name; },  // 4
        read_name),
    // The user number, else the chosen name: a strict reader refuses an empty key. A key that is
    // not a number gives the other layouts a user number of its own.
    made(
        "user key", Value::kUserNumber,  // 5
        [](const V& v) { return v.has_user_number ? write_user_number(v) : v.chosen_as_read; },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          if (!t.empty()) r.record().user_number = bbsdev_user_number(t);
        }),
    made_number(
        "screen width", Value::kColumns, [](const V& v) { return num(v.columns); },  // 6
        [](std::string_view t, Reading& r) { r.record().columns = optional_number(t); }),
    made_number(
        "screen height", Value::kScreenLines, [](const V& v) { return num(v.screen_lines); },  // 7
        [](std::string_view t, Reading& r) { r.record().screen_lines = optional_number(t); }),
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return write_yes_no(v.options.ansi); },  // 8
        [](std::string_view t, Reading& r) {
          if (yes_or_no(t).value_or(false)) r.record().ansi = true;
        },
        kOnAnsi),
    made(
        "RIP", Value::kRip, [](const V& v) { return write_yes_no(v.record->rip); },  // 9
        [](std::string_view t, Reading& r) {
          // The other layouts mark a RIP caller as one with graphics.
          if (yes_or_no(t).value_or(false)) r.record().rip = r.record().ansi = true;
        }),
    fixed("terminal version", ""),  // 10
    // At least a minute ahead: a strict reader refuses a time that is not in the future.
    made("logoff time", Value::kTimeLeft, logoff_time,  // 11
         [](std::string_view t, Reading& r) {
           const std::optional<std::int64_t> at = rfc3339_seconds(without_trailing_spaces(t));
           const std::int64_t left =
               at ? std::max<std::int64_t>(0, *at - r.clock) : kNoLimitSeconds;
           r.record().seconds_left = left;
         }),
    // Lines 12 to 16 are never empty, which strict readers refuse: what the input and the
    // settings leave empty falls back, the board's name to its software's.
    made(
        "character set", Value::kCharset,  // 12
        [](const V& v) { return or_else(v.record->charset, Placeholders::kDefaultCharset); },
        [](std::string_view t, Reading& r) {
          if (!without_trailing_spaces(t).empty()) r.record().charset = trimmed(t);
        }),
    made(
        "language", Value::kLanguage,  // 13
        [](const V& v) { return or_else(v.record->language, Placeholders::kDefaultLanguage); },
        [](std::string_view t, Reading& r) { r.record().language = trimmed(t); }),
    made(
        "BBS software", Value::kBbsSoftware, [](const V& v) { return software(v); },  // 14
        [](std::string_view t, Reading& r) { r.record().bbs_software = trimmed(t); }),
    made(
        "board name", Value::kBoardName,  // 15
        [](const V& v) { return or_else(v.record->board_name, software(v)); },
        [](std::string_view t, Reading& r) { r.record().board_name = trimmed(t); }),
    made(
        "sysop", Value::kSysopName,  // 16
        [](const V& v) { return or_else(v.record->sysop_name, "Sysop"); },
        [](std::string_view t, Reading& r) { r.record().sysop_name = trimmed(t); }),
    made(
        "access level", Value::kSecurity,  // 17
        [](const V& v) -> std::string {
          if (v.record->sysop) return "sysop";
          if (v.record->cosysop) return "cosysop";
          return num(v.record->security);
        },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          r.record().sysop = same_case_blind(t, "sysop");
          r.record().cosysop = same_case_blind(t, "cosysop");
          if (r.record().sysop || r.record().cosysop) {
            r.record().security = 255;
          } else {
            read_security(t, r);
          }
        }),
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 18
    fixed("local display", "N"),                                        // 19
};

// Lacking: no ANSI, no RIP, and no limit on the time.
void start(Reading& r) {
  r.record().seconds_left = kNoLimitSeconds;
}

// A socket without its descriptor is lacking: standard input and output.
void finish(Reading& r) {
  Record& record = r.record();
  Connection& c = record.connection;
  if (c.type == "socket" && !all_digits(c.parameter)) c.type.clear();
}

}  // namespace

namespace {

// What BBSDEV.DRP's lines may hold; anything else is read as lacking.
void warn(const Explained& file, std::vector<LineWarning>& w) {
  const auto line = [&](int n) { return without_trailing_spaces(file.line(n)); };
  if (!bbsdev_major_version(line(1))) {
    w.push_back({1, "no major version; read as version 1"});
  }
  const std::string_view type = line(2);
  if (!bbsdev_connection_type(type)) {
    w.push_back({2, "not a connection type; read as standard input and output"});
  } else if (type == "socket" && !all_digits(line(3))) {
    w.push_back({3, "a socket without its descriptor; read as standard input and output"});
  }
  for (int n : {8, 9, 19}) {
    if (!yes_or_no(line(n))) {
      w.push_back({n, "not Y or N; read as N"});
    }
  }
  const std::string_view logoff = line(11);
  if (!logoff.empty()) {
    const std::optional<std::int64_t> at = rfc3339_seconds(logoff);
    if (!at) {
      w.push_back({11, "not an RFC 3339 time; read as no limit"});
    } else if (*at <= file.clock) {
      w.push_back({11, "a logoff time already past; the door ends at once"});
    }
  }
  if (line(12).empty()) w.push_back({12, "no character set; read as IBM437"});
  // Strict readers refuse the file for an empty line of these.
  for (int n : {4, 5, 13, 14, 15, 16}) {
    if (line(n).empty()) w.push_back({n, "empty; strict readers refuse the file"});
  }
  const std::string_view key = line(5);
  if (!key.empty() && !bbsdev_user_number_key(key)) {
    w.push_back({5, "not a number; the other layouts get user number " +
                        std::to_string(bbsdev_user_number(key)) + ", made from the key (FNV-1a)"});
  }
  if (type == "fossil") {
    const std::string_view port = line(3);
    if (!all_digits(port) || port.size() > 3 || integer_value(port) > 254) {
      w.push_back({3, "a fossil connection without a port from 0 to 254"});
    }
  }
}

}  // namespace

// Line 1's major version, where it has one other than 1.
std::optional<std::string> bad_version(const Lines& lines) {
  const std::string_view version = lines.empty() ? std::string_view() : lines[0];
  const auto major = bbsdev_major_version(version);
  if (!major || *major == 1) return std::nullopt;
  return std::string(without_trailing_spaces(version));
}

// The lines explaining shows as read, which no other layout has.
constexpr std::array<OwnLine, 5> kOwnLines = {
    {{"logoff_time", 11}, {"charset", 12}, {"language", 13}, {"user_key", 5}, {"terminal", 10}}};

const Entry kBbsdevDrp{
    .letter = 'B',
    .lines = kBbsdev,
    .file_name = "BBSDEV.DRP",
    .name = "bbsdev.drp",
    .fewest = 19,
    .limits = {},
    .bad_version = bad_version,
    .start = start,
    .finish = finish,
    .utf8 = true,
    .clocked = true,
    .announced_in = env::kBbsdevDrp,
    .announced_name = [](std::string_view name) { return same_case_blind(name, "BBSDEV.DRP"); },
    .bad_announcement = FailureKind::kBadBbsdevDrp,
    // So that the whole file stays under the 4,096 bytes readers take.
    .longest_line = 200,
    .help = "Make BBSDEV.DRP.",
    .hint_rank = 3,
    .warn = warn,
    .explain = {
        .own_time_checks = true, .takes_lf = true, .user_key = true, .own_lines = kOwnLines}};

}  // namespace doorutil::layouts

namespace doorutil {

bool bbsdev_connection_type(std::string_view t) {
  for (std::string_view k : {"local", "stdio", "socket", "serial", "winserial", "uart", "fossil"}) {
    if (t == k) return true;
  }
  return false;
}

bool bbsdev_user_number_key(std::string_view key) {
  return all_digits(without_trailing_spaces(key));
}

std::int16_t bbsdev_user_number(std::string_view key) {
  key = without_trailing_spaces(key);
  if (all_digits(key)) {
    return static_cast<std::int16_t>(std::min<std::int64_t>(integer_value(key), 32767));
  }
  // FNV-1a, 32 bits, of the key's bytes: the same number on every run and every platform.
  std::uint32_t hash = 2166136261u;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int16_t>(hash % 32767 + 1);
}

// Without a dot `find` gives npos and `substr` takes the whole line, so "1.0" and "1" both give 1.
// What follows the dot is not checked.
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
  const std::int64_t days = days_since_1970(Date{*year, *month, *day});
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

}  // namespace doorutil
