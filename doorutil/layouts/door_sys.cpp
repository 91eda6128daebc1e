// DOOR.SYS: 52 lines, a birth date and the caller's names as the board wrote them.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

// hh:mm as seconds after midnight.
std::string seconds_of_clock(std::string_view text) {
  // Trailing spaces go first, so a padded "13:45  " still has the five characters the next test
  // asks for.
  text = without_trailing_spaces(text);
  // The length is tested before text[2] and the two substr calls, which keeps them inside the
  // text. The shape is strict: "9:05" has four characters and gives an empty string, so the hour
  // needs its leading zero.
  if (text.size() != 5 || text[2] != ':' || !all_digits(text.substr(0, 2)) ||
      !all_digits(text.substr(3))) {
    // Empty stands for no known logon time. The entry below sets logon_time_may_be_absent for the
    // same case.
    return {};
  }
  const std::int64_t hours = integer_value(text.substr(0, 2));
  const std::int64_t minutes = integer_value(text.substr(3));
  // Digits alone do not make a time: "24:00" and "12:60" pass the shape test and are turned away
  // here, while "23:59" is the last one taken.
  if (hours > 23 || minutes > 59) return {};
  // "13:45" becomes 13 * 3600 + 45 * 60 = 49500, the form in which the logon time line stores it
  // in the record.
  return num(hours * 3600 + minutes * 60);
}

// DOOR.SYS line 1 as WWIV writes it, "COM1" without its colon, which OpenDoors takes for the
// short DoorWay form: the colon added.
std::string mend_port(std::string_view text, const V&) {
  // The test runs on the trimmed text, so the colon lands right after the digits and not after
  // padding: "COM1  " becomes "COM1:".
  const std::string_view port = without_trailing_spaces(text);
  // The prefix test has to come first, as it makes sure there are three characters for substr(3)
  // to skip. "COM1:" leaves "1:", which is not all digits, so a port that has its colon does not
  // get a second one.
  if (starts_case_blind(port, "COM") && all_digits(port.substr(3))) return std::string(port) + ":";
  // Whatever does not match goes back as it was read, trailing spaces included, because this
  // returns text and not the trimmed port.
  return std::string(text);
}

// The position in the array is the line number in the file, so an entry put in or taken out moves
// every later one. The limits below name lines by number and have to move with it. Order matters
// to the readers too: minutes left looks at the seconds that the line before it stored.
const std::array<Line, 52> kDoorSysLines = {
    made(
        "COM port", Value::kComPort,  // 1
        [](const V& v) {
          // Port 0 is the mark of a local session, and the reader below takes it back as one. A
          // remote caller's port is put between "COM" and the colon as the record holds it: "2"
          // gives "COM2:".
          return v.local ? std::string("COM0:") : "COM" + v.record->com_port + ":";
        },
        [](std::string_view t, Reading& r) {
          // Both the local test and com_port_of get the trimmed text; with its padding, "COM0:  "
          // would match none of the three local forms.
          t = without_trailing_spaces(t);
          r.record().local = same_case_blind(t, "COM0") || same_case_blind(t, "COM0:") || t == "0";
          // The number goes to the reading and not into the record's com_port, which is text.
          r.com_port = com_port_of(t);
        },
        kAsRead, mend_port),
    made_number(
        "connect speed", Value::kConnectSpeed,  // 2
        [](const V& v) { return num(v.connect_speed); }, read_connect_speed),
    fixed("data bits", "8"),                                            // 3
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 4
    made_number(
        "port speed", Value::kPortSpeed,  // 5
        [](const V& v) { return num(v.port_speed); }, read_port_speed),
    fixed("screen display", "Y"),  // 6
    fixed("printer", "N"),         // 7
    fixed("page bell", "N"),       // 8
    fixed("caller alarm", "N"),    // 9
    made(
        "real name", Value::kRealName, [](const V& v) { return v.chosen_as_read; },  // 10
        read_real_name, kOnAlias),
    field("city", Value::kCity, &Record::city),                                      // 11
    field("home phone", Value::kPhone, &Record::phone),                              // 12
    made("data phone", Value::kNone, [](const V& v) { return v.record->phone; }),    // 13
    field("password", Value::kPassword, &Record::password),                          // 14
    made_number("security level", Value::kSecurity, write_security, read_security),  // 15
    fixed("times on", "1"),                                                          // 16
    // OpenDoors copies it into 9 bytes: a four-digit year is written with two.
    made(
        "last logon date", Value::kLastLogon,  // 17
        [](const V& v) { return short_date(v.record->last_logon); },
        [](std::string_view t, Reading& r) { r.record().last_logon = trimmed(t); }),
    made_number(
        "seconds left", Value::kTimeLeft, [](const V& v) { return num(v.seconds_left); },  // 18
        [](std::string_view t, Reading& r) { r.record().seconds_left = integer_value(t); }),
    made_number("minutes left", Value::kTimeLeft, write_minutes_left,  // 19
                [](std::string_view t, Reading& r) {
                  // Boards that count only minutes leave the seconds at 0.
                  if (r.record().seconds_left.value_or(0) == 0) read_minutes(t, r);
                }),
    made(
        "graphics", Value::kAnsi,  // 20
        [](const V& v) -> std::string { return v.options.ansi ? "GR" : "NG"; },
        [](std::string_view t, Reading& r) {
          // The comparisons below want the whole text to match, so a padded "GR  " has to lose its
          // spaces first.
          t = without_trailing_spaces(t);
          // RIP counts as ANSI as well, so "RIP" sets both flags and "GR" sets this one alone. Any
          // other text, "NG" among them, clears both.
          r.record().ansi = same_case_blind(t, "GR") || same_case_blind(t, "RIP");
          r.record().rip = same_case_blind(t, "RIP");
        },
        kOnAnsi),
    Line{.name = "screen lines",  // 21
         .value = Value::kScreenLines,
         .make = [](const V& v) { return num(v.screen_lines); },
         .read = read_screen_lines,
         .numeric = true},
    fixed("expert mode", "N"),                                                            // 22
    fixed("conferences registered", "1"),                                                 // 23
    fixed("conference exited to door", "1"),                                              // 24
    fixed("subscription expires", "12/31/99"),                                            // 25
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 26
    fixed("default protocol", "Z"),                                                       // 27
    Line{.name = "uploads",                                                               // 28
         .value = Value::kUploads,
         .field = &Record::uploads,
         .make = [](const V& v) { return num(v.uploads); },
         .number = true,
         .numeric = true},
    Line{.name = "downloads",  // 29
         .value = Value::kDownloads,
         .field = &Record::downloads,
         .make = [](const V& v) { return num(v.downloads); },
         .number = true,
         .numeric = true},
    fixed("K downloaded today", "0"),                                   // 30
    fixed("daily download limit K", "999999"),                          // 31
    made("birth date", Value::kAge, birth_date, read_birth_date),       // 32
    field("data directory", Value::kDataDir, &Record::data_dir),        // 33
    field("gfiles directory", Value::kGfilesDir, &Record::gfiles_dir),  // 34
    field("sysop name", Value::kSysopName, &Record::sysop_name),        // 35
    made(
        "alias", Value::kAlias, [](const V& v) { return v.alias_name; },  // 36
        read_alias, kOnAlias),
    fixed("event time", "00:00"),                   // 37
    fixed("error-correcting connection", "Y"),      // 38
    fixed("ANSI in NG mode", "N"),                  // 39
    fixed("record locking", "N"),                   // 40
    fixed("default colour", "7"),                   // 41
    fixed("time credits", "0"),                     // 42
    made("last new-files scan date", Value::kNone,  // 43
         [](const V& v) { return v.record->last_logon; }),
    made(
        "logon time", Value::kLogonTime,  // 44
        [](const V& v) { return clock_time(v.record->logon_time); },
        [](std::string_view t, Reading& r) { r.record().logon_time = seconds_of_clock(t); }),
    fixed("last logon time", "00:00"),     // 45
    fixed("daily file limit", "99"),       // 46
    fixed("files downloaded today", "0"),  // 47
    Line{.name = "K uploaded",             // 48
         .value = Value::kUploadK,
         .field = &Record::k_uploaded,
         .make = [](const V& v) { return num(v.k_uploaded); },
         .number = true,
         .numeric = true},
    Line{.name = "K downloaded",  // 49
         .value = Value::kDownloadK,
         .field = &Record::k_downloaded,
         .make = [](const V& v) { return num(v.k_downloaded); },
         .number = true,
         .numeric = true},
    fixed("comment", ""),         // 50
    fixed("doors opened", "0"),   // 51
    fixed("messages left", "0"),  // 52
};

constexpr std::array<LineLimit, 6> kLimits = {{
    {Layout::kDoorSys, 10, 77, false, 35, kKeepsName35, false},
    {Layout::kDoorSys, 17, 8, false, 8,
     "OpenDoors copies 8 into 9 bytes, and more overwrite the next field", true},
    {Layout::kDoorSys, 33, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 34, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 35, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 36, 77, false, 35, kKeepsName35, false},
}};

}  // namespace

namespace {

// Line 1: a COM port OpenDoors reads one digit of, and the colon it tells the long form by.
void warn(const Explained& file, std::vector<LineWarning>& out) {
  warn_com_port(file, 1, out);
  // Padding after the colon is dropped, so "COM1:  " passes the test for the last character.
  const std::string_view port = without_trailing_spaces(file.line(1));
  if (port.empty() || port.back() != ':') {
    out.push_back({1, "no colon after the port; OpenDoors then takes the short DoorWay form"});
  }
}

}  // namespace

// The least count of 20 ends at the graphics line, so what comes from screen lines onward may be
// absent from a short file. No start or finish step is named here, unlike for DOORDROP.INI: the
// readers above must leave the values in their final form themselves.
const Entry kDoorSys{.letter = 'S',
                     .lines = kDoorSysLines,
                     .file_name = "door.sys",
                     .name = "door.sys",
                     .fewest = 20,
                     .limits = kLimits,
                     .dated = true,
                     .help = "Make DOOR.SYS.",
                     .hint_rank = 2,
                     .warn = warn,
                     .explain = {.logon_time_may_be_absent = true}};

}  // namespace doorutil::layouts
