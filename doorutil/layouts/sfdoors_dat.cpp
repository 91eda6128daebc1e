// SFDOORS.DAT: Spitfire's 32 lines, written by Synchronet and read by OpenDoors.
#include <array>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

std::string true_false(bool b) {
  return b ? "TRUE" : "FALSE";
}

// Seconds after midnight as whole minutes.
std::string minutes_after_midnight(const V& v) {
  const std::int64_t t = integer_value(v.record->logon_time);
  return num(t >= 0 && t <= 86399 ? t / 60 : 0);
}

// Position matters here: value_lines counts elements from 1 and rewrite_lines replaces lines by
// that number. Inserting or moving an element renumbers those after it, and the numbers in kLimits
// must follow.
const std::array<Line, 32> kSfdoors = {
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 1
    made(
        "user name", Value::kName, [](const V& v) { return v.chosen_as_read; }, read_name),  // 2
    field("password", Value::kPassword, &Record::password),                                  // 3
    made("first name", Value::kNone, first_name),                                            // 4
    connect_speed_or_0_line(),                                                               // 5
    com_port_or_0_line(),                                                                    // 6
    minutes_left_line(),                                                                     // 7
    made_number(
        "seconds since midnight at logon", Value::kLogonTime,  // 8
        [](const V& v) { return number_of(v.record->logon_time); },
        [](std::string_view t, Reading& r) {
          const std::string_view s = without_trailing_spaces(t);
          if (!s.empty() && all_digits(s)) r.record().logon_time = num(integer_value(s));
        }),
    field("data directory", Value::kDataDir, &Record::data_dir),  // 9
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return true_false(v.options.ansi); },  // 10
        [](std::string_view t, Reading& r) {
          // Text other than TRUE, a blank line included, sets ansi to false; it does not leave an
          // earlier setting in place.
          r.record().ansi = same_case_blind(without_trailing_spaces(t), "TRUE");
        },
        kOnAnsi),
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    number("uploads", Value::kUploads, &Record::uploads),                            // 12
    number("downloads", Value::kDownloads, &Record::downloads),                      // 13
    // The minutes left again: rewritten with line 7 when --max-minutes lowers them.
    made_number("minutes allowed per day", Value::kTimeLeft,  // 14
                write_minutes_left),
    made_number("logon time in minutes", Value::kNone, minutes_after_midnight,  // 15
                [](std::string_view t, Reading& r) {
                  // Line 8 wins when it holds a number. Some boards write seconds here: a value
                  // past the last minute of the day is read as seconds.
                  if (!r.record().logon_time.empty()) return;
                  const std::string_view s = without_trailing_spaces(t);
                  // Digits alone are accepted, so a minus sign is refused and n below cannot be a
                  // negative number as written. A refused line leaves the logon time empty.
                  if (s.empty() || !all_digits(s)) return;
                  const std::int64_t n = integer_value(s);
                  // 754 is taken as minutes and stored as 45240 seconds; 1439 gives 86340. From
                  // 1440 on the number is stored unchanged, as seconds.
                  r.record().logon_time = num(n > 1439 ? n : n * 60);
                }),
    fixed("extra time", "0"),                 // 16
    fixed("sysop next", "FALSE"),             // 17
    fixed("from a front end", "FALSE"),       // 18
    fixed("software flow control", "FALSE"),  // 19
    made_number(
        "port speed", Value::kPortSpeed,  // 20
        [](const V& v) { return num(v.port_speed); }, read_port_speed),
    fixed("error-free connection", "TRUE"),                             // 21
    fixed("message conference", "0"),                                   // 22
    fixed("file area", "0"),                                            // 23
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 24
    fixed("downloads per day", "0"),                                    // 25
    fixed("downloads today", "0"),                                      // 26
    fixed("download bytes per day", "0"),                               // 27
    fixed("K downloaded today", "0"),                                   // 28
    number("K uploaded", Value::kUploadK, &Record::k_uploaded),         // 29
    number("K downloaded", Value::kDownloadK, &Record::k_downloaded),   // 30
    field("phone", Value::kPhone, &Record::phone),                      // 31
    field("city", Value::kCity, &Record::city),                         // 32
};

// OpenDoors reads lines 4 and 9 into 80-byte buffers.
constexpr std::array<LineLimit, 2> kLimits = {{
    {Layout::kSfdoors, 4, 77, false, 77, kBuffer80, true},
    {Layout::kSfdoors, 9, 77, false, 77, kBuffer80, true},
}};

}  // namespace

const Entry kSfdoorsDat{.letter = 'P',
                        .lines = kSfdoors,
                        .file_name = "sfdoors.dat",
                        .name = "sfdoors.dat",
                        .fewest = 24,
                        .limits = kLimits,
                        .help = "Make SFDOORS.DAT.",
                        .hint_rank = 8};

}  // namespace doorutil::layouts
