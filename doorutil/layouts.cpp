// The drop-file layouts, each one table of lines over the record and the values derived from it
// once. A line of a table names what it carries, how it is written and how it is read back.
#include "doorutil/layouts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>

namespace doorutil {
namespace {

using V = DropValues;

std::string num(std::int64_t n) {
  return std::to_string(n);
}

// The number a numeric line is written from: the whole integer value of its text, so junk never
// reaches the line.
std::string number_of(std::string_view text) {
  return num(integer_value(text));
}

// Two digits, with a leading zero.
std::string two(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// CHAIN.TXT holds only the age, so the birth date is today's month and day that many years
// ago; a door that computes the age from it gets the age back.
std::string birth_date(const V& v) {
  const std::int64_t age = integer_value(v.record->userage);
  if (age < 1 || age > 150) return "01/01/00";
  const Date& today = v.options.today;
  const int year = today.year - static_cast<int>(age);
  const int day = today.month == 2 && today.day == 29 && !is_leap_year(year) ? 28 : today.day;
  return two(today.month) + "/" + two(day) + "/" + two(((year % 100) + 100) % 100);
}

// Seconds after midnight as hh:mm.
std::string clock_time(std::string_view seconds) {
  const std::int64_t t = integer_value(seconds);
  if (t < 0 || t > 86399) return "00:00";
  return two(static_cast<int>(t / 3600)) + ":" + two(static_cast<int>(t % 3600 / 60));
}

// ---------------------------------------------------------------------------------------------
// Reading a line

// What reading a file gathers on the way: the record and the values that several lines decide
// together, turned into the record's own form once every line is read.
struct Reading {
  LayoutRead out;
  Date today;
  std::int64_t clock = 0;
  bool local = false;
  bool door32 = false;  // reading DOOR32.SYS, whose comm type and handle name the connection
  bool bbsdev = false;
  bool sysop = false;         // BBSDEV.DRP's access level "sysop"
  bool cosysop = false;       // and "cosysop"
  bool stdio = false;         // DOOR32.SYS comm type 0
  std::int64_t com_port = 1;  // a remote session without a port number is on COM1
  std::int64_t connect = 0;   // 0: missing
  std::int64_t port = 0;      // 0: missing
  ChainRecord& record() { return out.record; }
};

bool same_case_blind(std::string_view a, std::string_view b) {
  return a.size() == b.size() && allcaps(a) == allcaps(b);
}

bool starts_case_blind(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && same_case_blind(text.substr(0, start.size()), start);
}

std::string trimmed(std::string_view text) {
  return std::string(without_trailing_spaces(text));
}

// A number line read by the integer rule; an empty line stays empty.
std::string number_text(std::string_view text) {
  return without_trailing_spaces(text).empty() ? std::string() : number_of(text);
}

// A speed; 0 or less is missing.
std::int64_t speed_of(std::string_view text) {
  return std::max<std::int64_t>(0, integer_value(text));
}

// The digits after "COM", or the whole line's integer when it does not start with "COM".
std::int64_t com_port_of(std::string_view text) {
  return starts_case_blind(text, "COM") ? integer_value(text.substr(3)) : integer_value(text);
}

std::string seconds_of_minutes(std::string_view text) {
  const std::int64_t minutes = integer_value(text);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 60;
  return num(std::clamp(minutes, -kMax, kMax) * 60);
}

// A line that continues the name on the line before it, as DORINFO splits a name in two: joined
// by one space unless it is empty or a single space.
void join_name(std::string& name, std::string_view text) {
  if (text.empty() || text == " ") return;
  name = trimmed(name + " " + std::string(text));
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int days_in_month(int month, int year) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool date_shaped(std::string_view text) {
  text = without_trailing_spaces(text);
  return text.size() >= 8 && text.size() <= 10 && text[2] == '/' && text[5] == '/' &&
         all_digits(text.substr(0, 2)) && all_digits(text.substr(3, 2)) &&
         all_digits(text.substr(6));
}

// The age on `today` of a DOOR.SYS birth date: mm/dd/yy, mm/dd/yyy (years since 1900) or
// mm/dd/yyyy; a two-digit year later than this year's is of the 1900s. No age for 01/01/00 (the
// "no date" of many boards), a date that does not exist or one after today.
std::string age_of_birth_date(std::string_view text, Date today) {
  text = without_trailing_spaces(text);
  if (text.size() < 8 || text[2] != '/' || text[5] != '/' || text == "01/01/00") return {};
  const std::string_view mm = text.substr(0, 2);
  const std::string_view dd = text.substr(3, 2);
  const std::string_view yy = text.substr(6);
  if (!all_digits(mm) || !all_digits(dd) || !all_digits(yy) || yy.size() > 4) return {};
  const auto month = static_cast<int>(integer_value(mm));
  const auto day = static_cast<int>(integer_value(dd));
  auto year = static_cast<int>(integer_value(yy));
  if (yy.size() == 2) year += year > today.year % 100 ? 1900 : 2000;
  if (yy.size() == 3) year += 1900;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(month, year)) return {};
  const bool before_birthday = today.month < month || (today.month == month && today.day < day);
  const int age = today.year - year - (before_birthday ? 1 : 0);
  if (age < 0) return {};
  return num(age);
}

// hh:mm as seconds after midnight.
std::string seconds_of_clock(std::string_view text) {
  text = without_trailing_spaces(text);
  if (text.size() != 5 || text[2] != ':' || !all_digits(text.substr(0, 2)) ||
      !all_digits(text.substr(3))) {
    return {};
  }
  const std::int64_t hours = integer_value(text.substr(0, 2));
  const std::int64_t minutes = integer_value(text.substr(3));
  if (hours > 23 || minutes > 59) return {};
  return num(hours * 3600 + minutes * 60);
}

// A screen this wide or wider is columns where a line may hold either; less is screen lines.
constexpr std::int64_t kFewestColumns = 80;

// The parity as DORINFO writes it: letter, data bits, stop bits. A letter of N, E, O, M or S and
// two digits, in either order ("8N1", "N81"), are written letter first; anything else as N,8,1.
std::string dorinfo_parity(std::string_view parity) {
  parity = without_trailing_spaces(parity);
  const auto letter = [](char c) {
    return std::string_view("NEOMSneoms").find(c) != std::string_view::npos;
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (parity.size() == 3) {
    const std::string upper = allcaps(parity);
    if (letter(upper[0]) && digit(upper[1]) && digit(upper[2])) {
      return std::string{upper[0], ',', upper[1], ',', upper[2]};
    }
    if (digit(upper[0]) && letter(upper[1]) && digit(upper[2])) {
      return std::string{upper[1], ',', upper[0], ',', upper[2]};
    }
  }
  return "N,8,1";
}

// DOOR.SYS line 1 as WWIV writes it, "COM1" without its colon, which OpenDoors takes for the
// short DoorWay form: the colon added.
std::string mend_port(std::string_view text) {
  const std::string_view port = without_trailing_spaces(text);
  if (starts_case_blind(port, "COM") && all_digits(port.substr(3))) return std::string(port) + ":";
  return std::string(text);
}

// ---------------------------------------------------------------------------------------------
// A line of a layout

// When a layout written from a file of its own kind writes a line from the values rather than
// as read.
enum Rewrite : unsigned {
  kAsRead = 0,
  kOnAlias = 1,  // /X
  kOnKit = 2,    // /K
  kOnNode = 4,   // /N
  kOnAnsi = 8,   // /A, ANSI or BBS
  kOnComm = 16,  // --comm
};

// One line of a layout: a fixed text, a field of the record, or a value made from the derived
// values; read back into the field (a text without its trailing spaces, but in CHAIN.TXT, or a
// number) or by a rule of its own.
struct Line {
  std::string_view name;
  Value value = Value::kNone;
  Value also = Value::kNone;  // a second value the line carries
  std::string_view fixed = {};
  std::string ChainRecord::*field = nullptr;
  std::string (*make)(const V&) = nullptr;
  void (*read)(std::string_view, Reading&) = nullptr;
  bool number = false;
  unsigned rewrite = kAsRead;
  bool numeric = false;  // holds a number: a sign and digits
  // Written back as read, a line a door kit would misread is mended this way.
  std::string (*mend)(std::string_view) = nullptr;
};

constexpr Line fixed(std::string_view name, std::string_view text) {
  return Line{.name = name, .fixed = text};
}
constexpr Line field(std::string_view name, Value value, std::string ChainRecord::*f,
                     unsigned rewrite = kAsRead) {
  return Line{.name = name, .value = value, .field = f, .rewrite = rewrite};
}
// A field written as it is and read as a number.
constexpr Line number(std::string_view name, Value value, std::string ChainRecord::*f) {
  return Line{.name = name, .value = value, .field = f, .number = true, .numeric = true};
}
constexpr Line made(std::string_view name, Value value, std::string (*make)(const V&),
                    void (*read)(std::string_view, Reading&) = nullptr, unsigned rewrite = kAsRead,
                    std::string (*mend)(std::string_view) = nullptr) {
  return Line{
      .name = name, .value = value, .make = make, .read = read, .rewrite = rewrite, .mend = mend};
}
// The same, for a line that holds a number (a sign and digits).
constexpr Line made_number(std::string_view name, Value value, std::string (*make)(const V&),
                           void (*read)(std::string_view, Reading&) = nullptr,
                           unsigned rewrite = kAsRead) {
  Line line = made(name, value, make, read, rewrite);
  line.numeric = true;
  return line;
}
// A CHAIN.TXT field that holds a number.
constexpr Line counted(std::string_view name, Value value, std::string ChainRecord::*f) {
  return Line{.name = name, .value = value, .field = f, .numeric = true};
}

// What door kits keep of a line, per layout line, and where writing cuts it: they read these
// lines into fixed buffers, and a longer line would shift every later field. DORINFO's name is
// lines 7 and 8 together.
constexpr std::string_view kShifts = "OpenDoors reads 32, and a 33rd shifts every later field";
constexpr std::string_view kKeepsName35 = "OpenDoors keeps 35 of the user's name";
constexpr std::string_view kBuffer80 = "door kits read 77 of it into an 80-byte buffer";
constexpr std::array<LineLimit, 11> kLineLimits = {{
    {Layout::kChain, 2, 32, true, 32, kShifts, true},
    {Layout::kChain, 3, 32, true, 32, kShifts, true},
    {Layout::kDoor32, 6, 32, false, 32, kShifts, true},
    {Layout::kDoor32, 7, 32, false, 32, kShifts, true},
    {Layout::kDoorSys, 10, 77, false, 35, kKeepsName35, false},
    {Layout::kDoorSys, 33, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 34, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 35, 77, false, 77, kBuffer80, true},
    {Layout::kDoorSys, 36, 77, false, 35, kKeepsName35, false},
    {Layout::kCallinfo, 1, 0, false, 35, kKeepsName35, false},
    {Layout::kDorinfo, 7, 0, false, 16, "OpenDoors keeps 16 of the user's name", false},
}};

// ---------------------------------------------------------------------------------------------
// The readers that several layouts share

void read_user_number(std::string_view t, Reading& r) {
  r.record().usernumber = integer_value16(t);
}
void read_security(std::string_view t, Reading& r) {
  r.record().usersl = integer_value16(t);
}
void read_minutes(std::string_view t, Reading& r) {
  r.record().userseconds = seconds_of_minutes(t);
}
void read_node(std::string_view t, Reading& r) {
  const std::int64_t node = integer_value(t);
  if (node >= 1 && node <= 999) r.out.node = static_cast<int>(node);
}
void read_real_name(std::string_view t, Reading& r) {
  r.record().userrealname = trimmed(t);
}
void read_alias(std::string_view t, Reading& r) {
  r.record().useralias = trimmed(t);
}
// The one name of a layout that has no alias: both names.
void read_name(std::string_view t, Reading& r) {
  r.record().useralias = r.record().userrealname = trimmed(t);
}
void read_connect_speed(std::string_view t, Reading& r) {
  r.connect = speed_of(t);
}
void read_port_speed(std::string_view t, Reading& r) {
  r.port = speed_of(t);
}

std::string write_user_number(const V& v) {
  return num(v.record->usernumber);
}
std::string write_security(const V& v) {
  return num(v.record->usersl);
}
std::string write_minutes(const V& v) {
  return v.minutes;
}
std::string write_node(const V& v) {
  return num(v.options.node);
}
// The name of the seed layouts: proper case, padded as the name choice left it; unpadded in
// the door-kit form.
std::string write_seed_name(const V& v) {
  return v.options.kit ? v.chosen_name : v.padded_name;
}

// ---------------------------------------------------------------------------------------------
// The tables

// CHAIN.TXT, read exactly as the board wrote it. The door-kit form puts the chosen name on
// line 3 and the other one on line 2, both unpadded.
const std::array<Line, kChainLines> kChain = {
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 1
    Line{.name = "alias",                                                                 // 2
         .value = Value::kAlias,
         .field = &ChainRecord::useralias,
         .make =
             [](const V& v) {
               if (!v.options.kit) return v.record->useralias;
               return v.options.alias ? v.real_name : v.alias_name;
             }},
    Line{.name = "real name",  // 3
         .value = Value::kRealName,
         .field = &ChainRecord::userrealname,
         .make =
             [](const V& v) { return v.options.kit ? v.chosen_as_read : v.record->userrealname; }},
    field("call sign", Value::kNone, &ChainRecord::usercallsign),                    // 4
    counted("age", Value::kAge, &ChainRecord::userage),                              // 5
    field("sex", Value::kNone, &ChainRecord::usersex),                               // 6
    field("gold", Value::kNone, &ChainRecord::usergold),                             // 7
    field("last logon date", Value::kLastLogon, &ChainRecord::userlaston),           // 8
    counted("screen columns", Value::kColumns, &ChainRecord::usercolums),            // 9
    counted("screen lines", Value::kScreenLines, &ChainRecord::userwidth),           // 10
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    field("co-sysop", Value::kNone, &ChainRecord::usercosys),                        // 12
    field("sysop", Value::kNone, &ChainRecord::usersysop),                           // 13
    Line{.name = "ANSI",                                                             // 14
         .value = Value::kAnsi,
         .field = &ChainRecord::useransi,
         .read =
             [](std::string_view t, Reading& r) {
               r.record().useransi = std::string(t);
               r.out.caller_ansi = !t.empty() && t[0] == '1';
             }},
    field("remote", Value::kNone, &ChainRecord::userremote),                   // 15
    counted("seconds left", Value::kTimeLeft, &ChainRecord::userseconds),      // 16
    field("gfiles directory", Value::kGfilesDir, &ChainRecord::sysgfilesdir),  // 17
    field("data directory", Value::kDataDir, &ChainRecord::sysdatadir),        // 18
    field("log file", Value::kNone, &ChainRecord::syslog),                     // 19
    // Door kits take a session as local from line 20 alone: the door-kit form marks both.
    Line{.name = "connect speed",  // 20
         .value = Value::kConnectSpeed,
         .field = &ChainRecord::sysbaud,
         .make =
             [](const V& v) {
               return v.options.kit && v.local ? std::string("KB") : v.record->sysbaud;
             }},
    Line{.name = "com port",  // 21
         .value = Value::kComPort,
         .field = &ChainRecord::syscomport,
         .make =
             [](const V& v) {
               return v.options.kit && v.local ? std::string("KB") : v.record->syscomport;
             }},
    field("board name", Value::kBoardName, &ChainRecord::sysname),            // 22
    field("sysop name", Value::kSysopName, &ChainRecord::syssysop),           // 23
    counted("logon time", Value::kLogonTime, &ChainRecord::timefrommid),      // 24
    counted("seconds on", Value::kNone, &ChainRecord::timeon),                // 25
    counted("K uploaded", Value::kUploadK, &ChainRecord::useruploadk),        // 26
    counted("uploads", Value::kUploads, &ChainRecord::usernumupload),         // 27
    counted("K downloaded", Value::kDownloadK, &ChainRecord::userdownloadk),  // 28
    counted("downloads", Value::kDownloads, &ChainRecord::usernumdownload),   // 29
    field("parity", Value::kParity, &ChainRecord::userparity),                // 30
    counted("port speed", Value::kPortSpeed, &ChainRecord::comspeed),         // 31
    field("network node", Value::kNone, &ChainRecord::netsysnum),             // 32
};

const std::array<Line, 31> kCallinfo = {
    // One name, so /X changes nothing here; /K writes it unpadded.
    made("user name", Value::kName, write_seed_name, read_name, kOnKit),                   // 1
    made("baud code", Value::kNone, [](const V& v) { return num(v.callinfo.baudcode); }),  // 2
    field("city", Value::kCity, &ChainRecord::citystate),                                  // 3
    made_number("security level", Value::kSecurity, write_security, read_security),        // 4
    made_number("minutes left", Value::kTimeLeft, write_minutes, read_minutes),            // 5
    made(
        "graphics mode", Value::kAnsi, [](const V& v) { return v.callinfo.mode; },  // 6
        [](std::string_view t, Reading& r) {
          r.out.caller_ansi = same_case_blind(without_trailing_spaces(t), "COLOR");
        },
        kOnAnsi),
    field("password", Value::kPassword, &ChainRecord::password),                          // 7
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 8
    fixed("minutes used today", "0"),                                                     // 9
    fixed("files downloaded today", "0"),                                                 // 10
    fixed("K downloaded today", "0"),                                                     // 11
    fixed("conferences", "ABCDE"),                                                        // 12
    fixed("time credits", "0"),                                                           // 13
    fixed("messages left", "0"),                                                          // 14
    fixed("download limit", "0"),                                                         // 15
    fixed("upload credits", "0"),                                                         // 16
    field("phone", Value::kPhone, &ChainRecord::phone),                                   // 17
    made("last logon date and time", Value::kNone,                                        // 18
         [](const V& v) { return v.record->userlaston + " 00:01"; }),
    made("expert level", Value::kNone, [](const V& v) { return v.callinfo.level; }),  // 19
    fixed("transfer protocol", "Z"),                                                  // 20
    field("last logon date", Value::kLastLogon, &ChainRecord::userlaston),            // 21
    fixed("times on", "1"),                                                           // 22
    // Columns as the seed layout writes them, screen lines in the door-kit form. Boards and
    // OpenDoors put the screen lines here, so a number under 80 is read as those.
    Line{.name = "screen lines or columns",  // 23
         .value = Value::kColumns,
         .also = Value::kScreenLines,
         .make =
             [](const V& v) { return v.options.kit ? num(v.screen_lines) : v.record->usercolums; },
         .read =
             [](std::string_view t, Reading& r) {
               const std::int64_t n = integer_value(t);
               if (n >= 1 && n < kFewestColumns) r.record().userwidth = num(n);
               if (n >= kFewestColumns) r.record().usercolums = num(n);
             },
         .numeric = true},
    fixed("last message read", "1"),                                        // 24
    number("uploads", Value::kUploads, &ChainRecord::usernumupload),        // 25
    number("downloads", Value::kDownloads, &ChainRecord::usernumdownload),  // 26
    field("parity", Value::kParity, &ChainRecord::userparity),              // 27
    made(
        "local or remote", Value::kComPort, [](const V& v) { return v.callinfo.where; },  // 28
        [](std::string_view t, Reading& r) {
          r.local = same_case_blind(without_trailing_spaces(t), "LOCAL");
        }),
    made(
        "COM port", Value::kComPort, [](const V& v) { return "COM" + v.callinfo.port; },  // 29
        [](std::string_view t, Reading& r) { r.com_port = com_port_of(t); }),
    // Boards write the birth date here, chainconv the age.
    made_number(
        "birth date or age", Value::kAge,  // 30
        [](const V& v) { return v.record->userage; },
        [](std::string_view t, Reading& r) {
          r.record().userage = date_shaped(t) ? age_of_birth_date(t, r.today) : number_text(t);
        }),
    made_number(
        "port speed", Value::kPortSpeed,  // 31
        [](const V& v) -> std::string {
          if (!v.local) return num(v.callinfo.modem_speed);
          return v.options.kit ? "0" : "9600";  // door kits take a session as local from 0
        },
        read_port_speed, kOnKit),
};

// DORINFOn.DEF; the door-kit form holds no line of a single space and writes the whole name on
// line 7 with an empty line 8, which door kits read exactly.
std::string write_second_half(const V& v) {
  return v.options.kit ? "" : " ";
}

const std::array<Line, 12> kDorinfo = {
    field("board name", Value::kBoardName, &ChainRecord::sysname),  // 1
    // The whole sysop name; boards that split it write the last name on line 3.
    field("sysop first name", Value::kSysopName, &ChainRecord::syssysop, kOnKit),  // 2
    made(
        "sysop last name", Value::kSysopName, write_second_half,  // 3
        [](std::string_view t, Reading& r) { join_name(r.record().syssysop, t); }, kOnKit),
    made(
        "COM port", Value::kComPort, [](const V& v) { return "COM" + v.dorinfo.port; },  // 4
        [](std::string_view t, Reading& r) {
          r.local = same_case_blind(without_trailing_spaces(t), "COM0");
          r.com_port = com_port_of(t);
        }),
    Line{.name = "speed and parity",  // 5
         .value = Value::kPortSpeed,
         .also = Value::kParity,
         .make =
             [](const V& v) {
               return v.dorinfo.baud + " BAUD," + dorinfo_parity(v.record->userparity);
             },
         .read =
             [](std::string_view t, Reading& r) {
               r.port = speed_of(t);
               const std::size_t mark = allcaps(t).find(" BAUD,");
               if (mark == std::string_view::npos) return;  // the parity is lacking
               std::string parity;
               for (char c : t.substr(mark + 6)) {
                 if (c != ',') parity += c;
               }
               r.record().userparity = trimmed(parity);
             }},
    fixed("network", "0"),                                                      // 6
    made("user first name", Value::kName, write_seed_name, read_name, kOnKit),  // 7
    made(
        "user last name", Value::kName, write_second_half,  // 8
        [](std::string_view t, Reading& r) {
          join_name(r.record().useralias, t);
          join_name(r.record().userrealname, t);
        },
        kOnKit),
    field("city", Value::kCity, &ChainRecord::citystate),  // 9
    made_number(
        "graphics mode", Value::kAnsi, [](const V& v) { return num(v.dorinfo.modetype); },  // 10
        [](std::string_view t, Reading& r) { r.out.caller_ansi = integer_value(t) >= 1; }, kOnAnsi),
    made_number("security level", Value::kSecurity, write_security, read_security),  // 11
    made_number("minutes left", Value::kTimeLeft, write_minutes, read_minutes),      // 12
};

const std::array<Line, 52> kDoorSys = {
    made(
        "COM port", Value::kComPort,  // 1
        [](const V& v) {
          return v.local ? std::string("COM0:") : "COM" + v.record->syscomport + ":";
        },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          r.local = same_case_blind(t, "COM0") || same_case_blind(t, "COM0:") || t == "0";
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
    field("city", Value::kCity, &ChainRecord::citystate),                            // 11
    field("home phone", Value::kPhone, &ChainRecord::phone),                         // 12
    made("data phone", Value::kNone, [](const V& v) { return v.record->phone; }),    // 13
    field("password", Value::kPassword, &ChainRecord::password),                     // 14
    made_number("security level", Value::kSecurity, write_security, read_security),  // 15
    fixed("times on", "1"),                                                          // 16
    field("last logon date", Value::kLastLogon, &ChainRecord::userlaston),           // 17
    made_number(
        "seconds left", Value::kTimeLeft, [](const V& v) { return num(v.seconds_left); },  // 18
        [](std::string_view t, Reading& r) { r.record().userseconds = number_of(t); }),
    made_number(
        "minutes left", Value::kTimeLeft, [](const V& v) { return num(v.minutes_left); },  // 19
        [](std::string_view t, Reading& r) {
          // Boards that count only minutes leave the seconds at 0.
          if (integer_value(r.record().userseconds) == 0) read_minutes(t, r);
        }),
    made(
        "graphics", Value::kAnsi,  // 20
        [](const V& v) -> std::string { return v.options.ansi ? "GR" : "NG"; },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          r.out.caller_ansi = same_case_blind(t, "GR") || same_case_blind(t, "RIP");
          r.record().rip = same_case_blind(t, "RIP");
        },
        kOnAnsi),
    Line{.name = "screen lines",  // 21
         .value = Value::kScreenLines,
         .field = &ChainRecord::userwidth,
         .make = [](const V& v) { return num(v.screen_lines); },
         .number = true,
         .numeric = true},
    fixed("expert mode", "N"),                                                            // 22
    fixed("conferences registered", "1"),                                                 // 23
    fixed("conference exited to door", "1"),                                              // 24
    fixed("subscription expires", "12/31/99"),                                            // 25
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 26
    fixed("default protocol", "Z"),                                                       // 27
    Line{.name = "uploads",                                                               // 28
         .value = Value::kUploads,
         .field = &ChainRecord::usernumupload,
         .make = [](const V& v) { return number_of(v.record->usernumupload); },
         .number = true,
         .numeric = true},
    Line{.name = "downloads",  // 29
         .value = Value::kDownloads,
         .field = &ChainRecord::usernumdownload,
         .make = [](const V& v) { return number_of(v.record->usernumdownload); },
         .number = true,
         .numeric = true},
    fixed("K downloaded today", "0"),           // 30
    fixed("daily download limit K", "999999"),  // 31
    made(
        "birth date", Value::kAge, birth_date,  // 32
        [](std::string_view t, Reading& r) { r.record().userage = age_of_birth_date(t, r.today); }),
    field("data directory", Value::kDataDir, &ChainRecord::sysdatadir),        // 33
    field("gfiles directory", Value::kGfilesDir, &ChainRecord::sysgfilesdir),  // 34
    field("sysop name", Value::kSysopName, &ChainRecord::syssysop),            // 35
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
         [](const V& v) { return v.record->userlaston; }),
    made(
        "logon time", Value::kLogonTime,  // 44
        [](const V& v) { return clock_time(v.record->timefrommid); },
        [](std::string_view t, Reading& r) { r.record().timefrommid = seconds_of_clock(t); }),
    fixed("last logon time", "00:00"),     // 45
    fixed("daily file limit", "99"),       // 46
    fixed("files downloaded today", "0"),  // 47
    Line{.name = "K uploaded",             // 48
         .value = Value::kUploadK,
         .field = &ChainRecord::useruploadk,
         .make = [](const V& v) { return number_of(v.record->useruploadk); },
         .number = true,
         .numeric = true},
    Line{.name = "K downloaded",  // 49
         .value = Value::kDownloadK,
         .field = &ChainRecord::userdownloadk,
         .make = [](const V& v) { return number_of(v.record->userdownloadk); },
         .number = true,
         .numeric = true},
    fixed("comment", ""),         // 50
    fixed("doors opened", "0"),   // 51
    fixed("messages left", "0"),  // 52
};

// DOOR32.SYS: from another layout, standard input and output (no other layout carries a socket
// handle), and a speed of 0 for a local session, which is how door kits tell one.
const std::array<Line, 11> kDoor32 = {
    Line{.name = "comm type",  // 1
         .value = Value::kCommType,
         .make = [](const V& v) { return v.connection.door32_type; },
         .read =
             [](std::string_view t, Reading& r) {
               r.record().commtype = trimmed(t);
               r.stdio = integer_value(t) == 0;
             },
         .rewrite = kOnComm,
         .numeric = true},
    Line{.name = "comm handle",  // 2
         .value = Value::kCommHandle,
         .make = [](const V& v) { return v.connection.door32_handle; },
         .read = [](std::string_view t, Reading& r) { r.record().commhandle = trimmed(t); },
         .rewrite = kOnComm,
         .numeric = true},
    made_number(
        "connect speed", Value::kConnectSpeed,  // 3
        [](const V& v) { return num(v.local ? 0 : v.connect_speed); },
        [](std::string_view t, Reading& r) {
          // Type 0 with a speed is a remote caller on standard input and output, unless the
          // handle is -1, as Synchronet marks a local session.
          read_connect_speed(t, r);
          r.local =
              r.stdio && (integer_value(t) == 0 || integer_value(r.record().commhandle) == -1);
        }),
    field("BBS software", Value::kBbsSoftware, &ChainRecord::bbssoftware),                // 4
    made_number("user number", Value::kUserNumber, write_user_number, read_user_number),  // 5
    made(
        "real name", Value::kRealName, [](const V& v) { return v.real_name; },  // 6
        read_real_name, kOnAlias),
    made(
        "alias", Value::kAlias, [](const V& v) { return v.chosen_as_read; },  // 7
        read_alias, kOnAlias),
    made_number("security level", Value::kSecurity, write_security, read_security),  // 8
    made_number(
        "minutes left", Value::kTimeLeft, [](const V& v) { return num(v.minutes_left); },  // 9
        read_minutes),
    made_number(
        "emulation", Value::kAnsi,  // 10
        [](const V& v) -> std::string { return v.options.ansi ? "1" : "0"; },
        [](std::string_view t, Reading& r) {
          r.out.caller_ansi = integer_value(t) >= 1;
          r.record().rip = integer_value(t) == 3;
        },
        kOnAnsi),
    made_number("node", Value::kNode, write_node, read_node, kOnNode),  // 11
};

// BBSDEV.DRP: UTF-8 text, a named connection, the caller's screen and a logoff time.
std::string yes_no(bool b) {
  return b ? "Y" : "N";
}

// Y or N, case-blind; anything else is lacking.
std::optional<bool> read_yes_no(std::string_view t) {
  t = without_trailing_spaces(t);
  if (same_case_blind(t, "Y")) return true;
  if (same_case_blind(t, "N")) return false;
  return std::nullopt;
}

bool known_connection(std::string_view t) {
  for (std::string_view k : {"local", "stdio", "socket", "serial", "winserial", "uart", "fossil"}) {
    if (t == k) return true;
  }
  return false;
}

// The run's clock plus the time left, in UTC, at most the last second of year 9999.
std::string logoff_time(const V& v) {
  constexpr std::int64_t kLast = 253402300799;  // 9999-12-31T23:59:59Z
  const std::int64_t clock = std::clamp<std::int64_t>(v.options.clock, 0, kLast);
  const std::int64_t at = v.seconds_left > kLast - clock ? kLast : clock + v.seconds_left;
  const Date d = utc_date(at);
  const std::int64_t t = at % 86400;
  std::string year = num(d.year);
  while (year.size() < 4) year.insert(0, "0");
  return year + "-" + two(d.month) + "-" + two(d.day) + "T" + two(static_cast<int>(t / 3600)) +
         ":" + two(static_cast<int>(t % 3600 / 60)) + ":" + two(static_cast<int>(t % 60)) + "Z";
}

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
               if (!known_connection(t)) return;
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
    made(
        "user key", Value::kUserNumber,  // 5
        [](const V& v) { return v.has_user_number ? num(v.record->usernumber) : std::string(); },
        [](std::string_view t, Reading& r) {
          t = without_trailing_spaces(t);
          if (all_digits(t) && t.size() <= 5 && integer_value(t) <= 32767) read_user_number(t, r);
        }),
    made_number(
        "screen width", Value::kColumns,  // 6
        [](const V& v) {
          const std::int64_t n = integer_value(v.record->usercolums);
          return num(n > 0 ? n : 80);
        },
        [](std::string_view t, Reading& r) { r.record().usercolums = number_text(t); }),
    made_number(
        "screen height", Value::kScreenLines, [](const V& v) { return num(v.screen_lines); },  // 7
        [](std::string_view t, Reading& r) { r.record().userwidth = number_text(t); }),
    made(
        "ANSI", Value::kAnsi, [](const V& v) { return yes_no(v.options.ansi); },  // 8
        [](std::string_view t, Reading& r) {
          if (read_yes_no(t).value_or(false)) r.out.caller_ansi = true;
        },
        kOnAnsi),
    made(
        "RIP", Value::kRip, [](const V& v) { return yes_no(v.record->rip); },  // 9
        [](std::string_view t, Reading& r) {
          // The other layouts mark a RIP caller as one with graphics.
          if (read_yes_no(t).value_or(false)) r.record().rip = r.out.caller_ansi = true;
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

std::span<const Line> table(Layout layout) {
  switch (layout) {
    case Layout::kChain:
      return kChain;
    case Layout::kCallinfo:
      return kCallinfo;
    case Layout::kDorinfo:
      return kDorinfo;
    case Layout::kDoorSys:
      return kDoorSys;
    case Layout::kDoor32:
      return kDoor32;
    case Layout::kBbsdev:
      return kBbsdev;
  }
  return {};
}

// Puts what several lines decided together into the record's own form, with what the file lacks
// as a CHAIN.TXT would carry it.
void finish_reading(Reading& r) {
  ChainRecord& record = r.record();
  constexpr std::int64_t kDefaultSpeed = 38400;
  if (r.connect == 0) r.connect = r.port;
  if (r.port == 0) r.port = r.connect;
  if (r.port == 0) r.connect = r.port = kDefaultSpeed;
  if (r.local) {
    // Both marks, so both the old rule and door kits see a local session.
    record.sysbaud = record.syscomport = "KB";
  } else {
    record.sysbaud = num(r.connect);
    record.syscomport = num(r.com_port);
  }
  record.comspeed = num(r.port);
  record.userremote = r.local ? "0" : "1";
  record.useransi = r.out.caller_ansi ? "1" : "0";
  record.usercosys = r.cosysop ? "1" : "0";
  record.usersysop = r.sysop ? "1" : "0";
  record.timeon = "0";
  if (r.local) {
    record.connection = "local";
    record.connparam.clear();
  } else if (r.door32) {
    // DOOR32.SYS: a handle of -1 is standard input and output, as Mystic and ENiGMA write it.
    const std::int64_t type = integer_value(record.commtype);
    const bool handle = integer_value(record.commhandle) >= 0;
    record.connection = type == 2 && handle ? "socket" : type == 1 ? "winserial" : "stdio";
    if (record.connection != "stdio") record.connparam = record.commhandle;
  } else if (record.connection.empty() || record.connection == "local" ||
             (record.connection == "socket" && !all_digits(record.connparam))) {
    // Lacking, or a socket without its descriptor: standard input and output.
    record.connection = "stdio";
    record.connparam.clear();
  }
}

// `port_speed` is the shared port speed: line 31 when above 0, else the connect speed, so that a
// board that leaves line 31 out does not look like a local session.
CallinfoValues derive_callinfo(const ChainRecord& record, bool ansi, bool local,
                               std::int64_t port_speed) {
  CallinfoValues v;
  v.modem_speed = port_speed;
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
  v.port = local ? "0" : record.syscomport;
  v.where = local ? "LOCAL" : "REMOTE";
  return v;
}

DorinfoValues derive_dorinfo(const ChainRecord& record, bool ansi, bool local,
                             std::int64_t port_speed) {
  DorinfoValues v;
  if (local) {
    v.port = "0";
    v.baud = "9600";
  } else {
    v.port = record.syscomport;
    // A line 31 above 0 is written as the board wrote it.
    v.baud = integer_value(record.comspeed) > 0 ? record.comspeed : num(port_speed);
  }
  v.modetype = ansi ? 1 : 0;
  return v;
}

// Whether a layout written from a file of its own kind writes line `line` from the values.
bool rewritten(const Line& line, const DropOptions& o) {
  return ((line.rewrite & kOnAlias) != 0 && o.alias) || ((line.rewrite & kOnKit) != 0 && o.kit) ||
         ((line.rewrite & kOnNode) != 0 && o.node_given) ||
         ((line.rewrite & kOnAnsi) != 0 && o.ansi_forced) ||
         ((line.rewrite & kOnComm) != 0 && o.comm.has_value());
}

}  // namespace

std::string drop_file_name(Layout layout, int node) {
  switch (layout) {
    case Layout::kChain:
      return "chain.txt";
    case Layout::kCallinfo:
      return "callinfo.bbs";
    case Layout::kDoorSys:
      return "door.sys";
    case Layout::kDoor32:
      return "door32.sys";
    case Layout::kBbsdev:
      return "BBSDEV.DRP";
    case Layout::kDorinfo:
      break;
  }
  char letter = '1';
  if (node >= 2 && node <= 9) letter = static_cast<char>('0' + node);
  if (node >= 10 && node <= 35) letter = static_cast<char>('A' + node - 10);
  return std::string("dorinfo") + letter + ".def";
}

std::string layout_name(Layout layout, int node) {
  return allcaps(drop_file_name(layout, node));
}

int layout_lines(Layout layout) {
  return static_cast<int>(table(layout).size());
}

int fewest_lines(Layout layout) {
  switch (layout) {
    case Layout::kChain:
      return kChainMinLines;
    case Layout::kCallinfo:
      return 31;
    case Layout::kDorinfo:
      return 12;
    case Layout::kDoorSys:
      return 20;
    case Layout::kDoor32:
      return 10;
    case Layout::kBbsdev:
      return 19;
  }
  return 0;
}

std::optional<int> value_line(Layout layout, Value value) {
  const std::span<const Line> lines = table(layout);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].value == value || (value != Value::kNone && lines[i].also == value)) {
      return static_cast<int>(i + 1);
    }
  }
  return std::nullopt;
}

std::string_view line_name(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size())
             ? lines[static_cast<std::size_t>(line - 1)].name
             : std::string_view();
}

bool is_name(Value value) {
  return value == Value::kAlias || value == Value::kRealName || value == Value::kName;
}

Value line_value(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size())
             ? lines[static_cast<std::size_t>(line - 1)].value
             : Value::kNone;
}

bool line_numeric(Layout layout, int line) {
  const std::span<const Line> lines = table(layout);
  return line >= 1 && line <= static_cast<int>(lines.size()) &&
         lines[static_cast<std::size_t>(line - 1)].numeric;
}

LayoutRead read_layout(Layout layout, const std::vector<std::string>& lines, Date today,
                       std::int64_t clock) {
  const bool chain = layout == Layout::kChain;
  Reading r;
  r.today = today;
  r.clock = clock;
  r.door32 = layout == Layout::kDoor32;
  r.bbsdev = layout == Layout::kBbsdev;
  if (layout == Layout::kBbsdev) {
    // Lacking: no ANSI, no RIP, and no limit on the time.
    r.record().userseconds = num(kNoLimitSeconds);
  }
  if (!chain) {
    // What the other layouts lack is written as a board that does not know it would.
    r.record().userparity = "8N1";
    r.record().usercolums = "80";
  }
  const std::span<const Line> table_lines = table(layout);
  const std::size_t count = std::min(lines.size(), table_lines.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Line& line = table_lines[i];
    const std::string_view text = lines[i];
    if (line.read != nullptr) {
      line.read(text, r);
    } else if (line.field != nullptr) {
      r.record().*line.field = chain         ? std::string(text)
                               : line.number ? number_text(text)
                                             : trimmed(text);
    }
  }
  if (!chain) finish_reading(r);
  return std::move(r.out);
}

DropValues derive_values(const ChainRecord& record, const DropOptions& options) {
  DropValues v;
  v.record = &record;
  v.options = options;
  v.local = is_local(record);
  v.padded_name = properize(record.useralias);
  v.chosen_name = properize(without_trailing_spaces(record.useralias));
  // Without /X the name choice swapped the two lines.
  const std::string& line2 = options.alias ? record.useralias : record.userrealname;
  const std::string& line3 = options.alias ? record.userrealname : record.useralias;
  v.chosen_as_read = std::string(without_trailing_spaces(record.useralias));
  v.alias_name = std::string(without_trailing_spaces(line2));
  v.real_name = std::string(without_trailing_spaces(line3));

  constexpr std::int64_t kDefaultSpeed = 38400;
  if (v.local) {
    v.connect_speed = v.port_speed = kDefaultSpeed;
  } else {
    const std::int64_t baud = integer_value(record.sysbaud);
    const std::int64_t com = integer_value(record.comspeed);
    v.connect_speed = baud > 0 ? baud : com > 0 ? com : kDefaultSpeed;
    v.port_speed = com > 0 ? com : v.connect_speed;
  }

  v.minutes = ctimremain(record.userseconds);
  v.minutes_left = std::max<std::int64_t>(0, integer_value(v.minutes));
  v.seconds_left = saturated_whole(seconds_value(record.userseconds), 0,
                                   std::numeric_limits<std::int64_t>::max());
  const std::int64_t width = integer_value(record.userwidth);
  v.screen_lines = width > 0 ? width : 25;
  v.connection = connection_of(record, v.local, options.comm);
  // DORINFO has no user number; every other layout, and CHAIN.TXT itself, does.
  if (options.input != Layout::kChain) {
    const std::optional<int> line = value_line(options.input, Value::kUserNumber);
    v.has_user_number = line && (options.input_lines == nullptr ||
                                 static_cast<std::size_t>(*line) <= options.input_lines->size());
  }
  v.callinfo = derive_callinfo(record, options.ansi, v.local, v.port_speed);
  v.dorinfo = derive_dorinfo(record, options.ansi, v.local, v.port_speed);
  return v;
}

std::optional<std::size_t> line_cut(Layout layout, int line, bool kit) {
  for (const LineLimit& c : kLineLimits) {
    if (c.layout == layout && c.line == line && c.cut > 0 && (kit || !c.kit_only)) return c.cut;
  }
  return std::nullopt;
}

std::span<const LineLimit> line_limits() {
  return kLineLimits;
}

std::string render(Layout layout, const DropValues& v) {
  const std::vector<std::string>* as_read =
      layout != Layout::kChain && layout == v.options.input ? v.options.input_lines : nullptr;
  const bool utf8 = layout == Layout::kBbsdev;
  std::string out;
  int number = 0;
  for (const Line& line : table(layout)) {
    ++number;
    std::string text;
    if (as_read != nullptr && number <= static_cast<int>(as_read->size()) &&
        !rewritten(line, v.options)) {
      // Written as read, and not cut: the board wrote it so.
      const std::string& read = (*as_read)[static_cast<std::size_t>(number - 1)];
      text = line.mend != nullptr ? line.mend(read) : read;
    } else {
      if (line.make != nullptr) {
        text = line.make(v);
      } else if (line.field != nullptr) {
        text = v.record->*line.field;
      } else {
        text = line.fixed;
      }
      // BBSDEV.DRP is UTF-8 text: what is not UTF-8 is the board's code page 437. Elsewhere UTF-8
      // goes to code page 437 where the run asks for it.
      if (utf8 && !valid_utf8(text)) text = cp437_to_utf8(text);
      if (!utf8 && v.options.cp437 && valid_utf8(text)) text = utf8_to_cp437(text);
      if (const auto n = line_cut(layout, number, v.options.kit); n && text.size() > *n) {
        text.resize(whole_character_cut(text, *n));
        // A name cut after a space would not match the name a door compares it with.
        if (is_name(line.value)) text.resize(without_trailing_spaces(text).size());
      }
    }
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    out += text;
    out += "\r\n";
  }
  return out;
}

bool looks_like_date(std::string_view text) {
  return date_shaped(text);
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

Connection connection_of(const ChainRecord& record, bool local,
                         const std::optional<Connection>& given) {
  if (local) return Connection{"local", "", "0", "0"};
  if (given) return *given;
  Connection c{record.connection.empty() ? std::string("stdio") : record.connection,
               record.connparam, "0", "0"};
  if (c.type == "socket") c.door32_type = "2";
  if (c.type == "winserial") c.door32_type = "1";
  if (c.door32_type != "0") c.door32_handle = c.parameter;
  return c;
}

std::string render_chain(const ChainRecord& record) {
  return render(Layout::kChain, derive_values(record, {}));
}

}  // namespace doorutil
