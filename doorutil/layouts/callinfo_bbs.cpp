// CALLINFO.BBS: 31 lines with one name for the caller.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// A screen this wide or wider is columns where a line may hold either; less is screen lines.
constexpr std::int64_t kFewestColumns = 80;

// The length is tested first, which keeps the indexing and the substr calls inside the text. Only
// the shape counts: 05/17/84 and 05/17/1984 pass, and so does 99/99/99, so whether the day exists
// is left to whoever reads the date.
bool date_shaped(std::string_view text) {
  text = without_trailing_spaces(text);
  return text.size() >= 8 && text.size() <= 10 && text[2] == '/' && text[5] == '/' &&
         all_digits(text.substr(0, 2)) && all_digits(text.substr(3, 2)) &&
         all_digits(text.substr(6));
}

const std::array<Line, 31> kCallinfo = {
    // One name, so /X changes nothing here; /K writes it unpadded.
    made("user name", Value::kName, write_padded_name, read_name, kOnKit),                 // 1
    made("baud code", Value::kNone, [](const V& v) { return num(v.callinfo.baudcode); }),  // 2
    field("city", Value::kCity, &Record::city),                                            // 3
    made_number("security level", Value::kSecurity, write_security, read_security),        // 4
    made_number("minutes left", Value::kTimeLeft, write_minutes, read_minutes),            // 5
    made(
        "graphics mode", Value::kAnsi, [](const V& v) { return v.callinfo.mode; },  // 6
        [](std::string_view t, Reading& r) {
          // Set both ways: any other word, or an empty line, turns ANSI off and does not leave an
          // earlier value standing.
          r.record().ansi = same_case_blind(without_trailing_spaces(t), "COLOR");
        },
        kOnAnsi),
    field("password", Value::kPassword, &Record::password),                               // 7
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 8
    fixed("minutes used today", "0"),                                                     // 9
    fixed("files downloaded today", "0"),                                                 // 10
    fixed("K downloaded today", "0"),                                                     // 11
    fixed("conferences", "ABCDE"),                                                        // 12
    fixed("time credits", "0"),                                                           // 13
    fixed("messages left", "0"),                                                          // 14
    fixed("download limit", "0"),                                                         // 15
    fixed("upload credits", "0"),                                                         // 16
    field("phone", Value::kPhone, &Record::phone),                                        // 17
    made("last logon date and time", Value::kNone,                                        // 18
         [](const V& v) { return v.record->last_logon + " 00:01"; }),
    made("expert level", Value::kNone, [](const V& v) { return v.callinfo.level; }),  // 19
    fixed("transfer protocol", "Z"),                                                  // 20
    field("last logon date", Value::kLastLogon, &Record::last_logon),                 // 21
    fixed("times on", "1"),                                                           // 22
    // Columns as CALLINFO.BBS has always written them, screen lines in the door-kit form. Boards
    // and OpenDoors put the screen lines here, so a number under 80 is read as those.
    Line{.name = "screen lines or columns",  // 23
         .value = Value::kColumns,
         .also = Value::kScreenLines,
         .make =
             [](const V& v) {
               if (v.options.run.kit) return num(v.screen_lines);
               // Columns that came with the input go out as the text that was read; the record's
               // number is used only where there is no such text.
               const std::optional<std::string_view> read = v.text_as_read(Value::kColumns);
               return read ? std::string(*read) : optional_text(v.record->columns);
             },
         .read =
             [](std::string_view t, Reading& r) {
               // One number sets one of the two: 25 becomes the screen lines, 80 or 132 the
               // columns, and the other keeps what it had. Zero and negative numbers set neither.
               const std::int64_t n = integer_value(t);
               if (n >= 1 && n < kFewestColumns) r.record().screen_lines = n;
               if (n >= kFewestColumns) r.record().columns = n;
             },
         .numeric = true},
    fixed("last message read", "1"),                             // 24
    number("uploads", Value::kUploads, &Record::uploads),        // 25
    number("downloads", Value::kDownloads, &Record::downloads),  // 26
    field("parity", Value::kParity, &Record::parity),            // 27
    made(
        "local or remote", Value::kComPort, [](const V& v) { return v.callinfo.where; },  // 28
        [](std::string_view t, Reading& r) {
          // Anything but LOCAL, an empty line included, makes the session remote.
          r.record().local = same_case_blind(without_trailing_spaces(t), "LOCAL");
        }),
    made(
        "COM port", Value::kComPort, [](const V& v) { return "COM" + v.callinfo.port; },  // 29
        [](std::string_view t, Reading& r) { r.com_port = com_port_of(t); }),
    // Boards write the birth date here; from an input that carries only the age, the age.
    made_number(
        "birth date or age", Value::kAge,  // 30
        [](const V& v) {
          // The full date is preferred, as an age can be worked out from it but not the other way
          // round.
          return v.record->birth_date ? date_text(*v.record->birth_date) : v.record->age;
        },
        [](std::string_view t, Reading& r) {
          // The shape decides which value the line holds: 05/17/1984 goes to read_birth_date,
          // while 41 is too short for a date and is kept as the age.
          if (date_shaped(t)) {
            read_birth_date(t, r);
          } else {
            r.record().age = number_text(t);
          }
        }),
    made_number(
        "port speed", Value::kPortSpeed,  // 31
        [](const V& v) -> std::string {
          if (!v.local) return num(v.callinfo.modem_speed);
          return v.options.run.kit ? "0" : "9600";  // door kits take a session as local from 0
        },
        read_port_speed, kOnKit),
};

constexpr std::array<LineLimit, 1> kLimits = {{
    {Layout::kCallinfo, 1, 0, false, 35, kKeepsName35, false},
}};

}  // namespace

namespace {

// 29 is the position of the COM port in kCallinfo.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  warn_com_port(file, 29, out);
}

}  // namespace

// The fewest lines equal the length of kCallinfo, so the two change together. The entry stands
// below the table, the limits and warn because it refers to all three.
const Entry kCallinfoBbs{.letter = 'C',
                         .lines = kCallinfo,
                         .file_name = "callinfo.bbs",
                         .name = "callinfo.bbs",
                         .fewest = 31,
                         .limits = kLimits,
                         .dated = true,
                         .help = "Make CALLINFO.BBS.",
                         .hint_rank = 6,
                         .warn = warn,
                         .explain = {.pads_names = true, .one_screen_line = true}};

// `port_speed` is the shared port speed: line 31 when above 0, else the connect speed, so that a
// board that leaves line 31 out does not look like a local session.
CallinfoValues derive_callinfo(const Record& record, bool ansi, bool local,
                               std::int64_t port_speed) {
  // ANSI and the local state come in as arguments, and the record's own flags are not consulted;
  // only the COM port is taken from the record.
  CallinfoValues v;
  v.modem_speed = port_speed;
  // Tested first so that a local session gets code 3 whatever its speed: local at 2400 is 3,
  // remote at 2400 is 0. The codes do not rise with the speed, as 300 is 1 and 1200 is 2. A speed
  // not listed, such as 38400, leaves the code at its initial value.
  if (v.modem_speed == 9600 || local) {
    v.baudcode = 3;
  } else if (v.modem_speed == 2400) {
    v.baudcode = 0;
  } else if (v.modem_speed == 300) {
    v.baudcode = 1;
  } else if (v.modem_speed == 1200) {
    v.baudcode = 2;
  } else if (v.modem_speed == 19200) {
    v.baudcode = 4;
  }
  v.mode = ansi ? "COLOR" : "MONO";
  v.level = "NOVICE";
  v.port = local ? "0" : record.com_port;
  v.where = local ? "LOCAL" : "REMOTE";
  return v;
}

}  // namespace doorutil::layouts

namespace doorutil {

bool looks_like_date(std::string_view text) {
  return layouts::date_shaped(text);
}

}  // namespace doorutil
