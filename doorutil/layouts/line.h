// The line kinds every layout table is made of, what reading a file gathers on the way, and the
// readers, writers and helpers that several layouts share. Each layout is one file of this
// directory: its table and its own rules, and the one entry the registry keeps of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doorutil/layouts.h"

namespace doorutil::layouts {

using V = DropValues;

// What reading a file gathers on the way: the record and the values that several lines decide
// together, turned into the record's own form once every line is read.
struct Reading {
  LayoutRead out;
  Date today;
  std::int64_t clock = 0;
  bool stdio = false;         // DOOR32.SYS comm type 0
  std::int64_t com_port = 1;  // a remote session without a port number is on COM1
  std::int64_t connect = 0;   // 0: missing
  std::int64_t port = 0;      // 0: missing
  bool seconds = false;       // the time fields count seconds, not minutes (WWIV's PCBOARD.SYS)
  Record& record() { return out.record; }
};

// When a layout written from a file of its own kind writes a line from the values rather than
// as read.
enum Rewrite : unsigned {
  kAsRead = 0,
  kOnAlias = 1,  // /X
  kOnKit = 2,    // /K
  kOnNode = 4,   // /N
  kOnAnsi = 8,   // /A, ANSI or BBS
  kOnComm = 16,  // --comm
  kAlways = 32,  // every time: the line is written in one form whatever the input wrote
};

// What a field of a binary layout holds, little-endian and packed: a Pascal string (its length
// byte, then the text), characters padded with spaces (or NULs), a text ended by a NUL, or an
// integer of 1, 2 or 4 bytes. A field of kForm holds no bytes: its line names the form of the
// record read (its version, or the board that wrote it).
enum class Field : std::uint8_t {
  kNone,
  kForm,
  kPascal,
  kChars,
  kZeroEnded,
  kByte,
  kWord,     // unsigned 16 bits
  kInteger,  // signed 16 bits
  kLong,     // signed 32 bits
  kULong,    // unsigned 32 bits
};
// Where a line of a binary layout stands in the record.
struct Place {
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
  Field type = Field::kNone;
};
// A form of a binary record that readers tell apart, by its size or marks: its name, and the
// place of each line of the table in it (none: the table's own places).
struct BinaryForm {
  std::string_view name;
  std::span<const Place> places = {};
};

// One line of a layout: a fixed text, a field of the record, or a value made from the derived
// values; read back into the field (a text without its trailing spaces, but in CHAIN.TXT, or a
// number) or by a rule of its own.
struct Line {
  std::string_view name;
  Value value = Value::kNone;
  Value also = Value::kNone;  // a second value the line carries
  std::string_view fixed = {};
  std::string Record::*field = nullptr;
  std::string (*make)(const V&) = nullptr;
  void (*read)(std::string_view, Reading&) = nullptr;
  bool number = false;
  unsigned rewrite = kAsRead;
  bool numeric = false;  // holds a number: a sign and digits
  // Written back as read, a line a door kit would misread, or one the run changes only in some
  // cases, is mended this way.
  std::string (*mend)(std::string_view, const V&) = nullptr;
  // A layout of named values: the line's section and key, and whether a file always has it.
  std::string_view section = {};
  std::string_view key = {};
  bool required = false;
  // A binary layout: where the line's field stands in the record.
  Place place = {};
};

// A line of a binary layout: `line`'s value in the field at `place`.
constexpr Line at(Place place, Line line) {
  line.place = place;
  return line;
}

// A named value of a layout of KEY=value lines in [sections]: written from `make` where it gives a
// text (or, required, as "?"), read by `read` where the file has the key.
constexpr Line keyed(std::string_view section, std::string_view key, Value value,
                     std::string (*make)(const V&), void (*read)(std::string_view, Reading&),
                     bool required = false) {
  return Line{.name = key,
              .value = value,
              .make = make,
              .read = read,
              .section = section,
              .key = key,
              .required = required};
}

constexpr Line fixed(std::string_view name, std::string_view text) {
  return Line{.name = name, .fixed = text};
}
constexpr Line field(std::string_view name, Value value, std::string Record::*f,
                     unsigned rewrite = kAsRead) {
  return Line{.name = name, .value = value, .field = f, .rewrite = rewrite};
}
// A field written as it is and read as a number.
constexpr Line number(std::string_view name, Value value, std::string Record::*f) {
  return Line{.name = name, .value = value, .field = f, .number = true, .numeric = true};
}
constexpr Line made(std::string_view name, Value value, std::string (*make)(const V&),
                    void (*read)(std::string_view, Reading&) = nullptr, unsigned rewrite = kAsRead,
                    std::string (*mend)(std::string_view, const V&) = nullptr) {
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
// A text field that holds a number, written and read as it is.
constexpr Line counted(std::string_view name, Value value, std::string Record::*f) {
  return Line{.name = name, .value = value, .field = f, .numeric = true};
}

// Why door kits misread a line longer than they keep, as the warnings say it.
inline constexpr std::string_view kShifts =
    "OpenDoors reads 32, and a 33rd shifts every later field";
inline constexpr std::string_view kKeepsName35 = "OpenDoors keeps 35 of the user's name";
inline constexpr std::string_view kBuffer80 = "door kits read 77 of it into an 80-byte buffer";
inline constexpr std::string_view kShifts9 =
    "OpenDoors reads 9, and a 10th shifts every later field";
inline constexpr std::string_view kShifts12 =
    "OpenDoors reads 12, and a 13th shifts every later field";
// The largest number that OpenDoors keeps of a 16-bit signed line, such as the minutes left.
inline constexpr std::int64_t kInt16Max = 32767;
// The time left of a file that sets no limit: as long as CHAIN.TXT's readers can hold.
inline constexpr std::int64_t kNoLimitSeconds = kInt16Max;

// ---------------------------------------------------------------------------------------------
// What the registry keeps of a layout

struct Entry {
  char letter;  // of its switches, /W and /FW; '\0' for a layout named only by --from and --to
  std::span<const Line> lines;
  std::string_view file_name;  // where file names are case-sensitive
  std::string_view name;       // for --from and --to: its file name in lower case
  // A name that the node chooses, by the naming rule of the run.
  std::string (*node_file_name)(int node, DorinfoNames names) = nullptr;
  int fewest;                         // lines a file must have to be read
  std::span<const LineLimit> limits;  // what door kits keep of its lines
  // A version on its first lines that is not read: as the file writes it.
  std::optional<std::string> (*bad_version)(const Lines&) = nullptr;
  // Before the lines are read: what a file of the layout lacks, where it is not as from an
  // empty CHAIN.TXT line. After: what several of its lines decide together.
  void (*start)(Reading&) = nullptr;
  void (*finish)(Reading&) = nullptr;
  bool exact = false;  // read exactly as the board wrote it, without the shared finish (CHAIN.TXT)
  bool keyed = false;  // KEY=value lines in [sections], each line of the table a key
  bool utf8 = false;   // written as UTF-8 text (BBSDEV.DRP)
  // Reading or writing it needs the run's date (a birth date) or its clock (a logoff time).
  bool dated = false;
  bool clocked = false;
  bool local_time = false;  // it writes the run's clock as local time, with its offset
  // The environment variable a board names the file in, read where /I is not given; the names it
  // may give, and the failure for any other.
  const char* announced_in = nullptr;
  bool (*announced_name)(std::string_view name) = nullptr;
  FailureKind bad_announcement = FailureKind::kCantOpen;
  // Where a line that no limit names is cut.
  std::size_t longest_line = kMaxLineBytes;
  // A binary layout: the size of the record written, the fewest bytes a file of it must have to
  // be read, and the form a file's bytes are read in (the table's own where none is given).
  std::size_t record_size = 0;
  std::size_t fewest_bytes = 0;
  BinaryForm (*form_of)(std::string_view bytes) = nullptr;
  std::string_view help;  // what its switch does, as the help text says it
  // Where it stands among the layouts a sysop most likely meant when the input is missing
  // beside a file of it: 1 first.
  int hint_rank = 0;
  // What explaining warns of in a file of it beyond the checks of every layout, and how those
  // read it.
  void (*warn)(const Explained&, std::vector<LineWarning>&) = nullptr;
  ExplainRules explain = {};
};

extern const Entry kChainTxt;
extern const Entry kCallinfoBbs;
extern const Entry kDorinfoDef;
extern const Entry kDoorSys;
extern const Entry kDoor32Sys;
extern const Entry kBbsdevDrp;
extern const Entry kTribbsSys;
extern const Entry kSfdoorsDat;
extern const Entry kDoorfileSr;
extern const Entry kDoordropIni;
extern const Entry kExitinfoBbs;
extern const Entry kPcboardSys;
extern const Entry kUsersSys;

// The values CALLINFO.BBS and DORINFO derive from the record, as part of DropValues.
CallinfoValues derive_callinfo(const Record& record, bool ansi, bool local,
                               std::int64_t port_speed);
// `baud` is the port speed as DORINFO writes it.
DorinfoValues derive_dorinfo(const Record& record, bool ansi, bool local, std::string baud);

// ---------------------------------------------------------------------------------------------
// Shared readers, writers and helpers

// A text, without its trailing spaces, or the fallback where that leaves it empty.
std::string or_else(std::string_view text, std::string_view fallback);
// The BBS software the record names, else the default.
std::string software(const V& v);

// A warning for a COM port above 9 on line `line`, which OpenDoors reads one digit of.
void warn_com_port(const Explained& file, int line, std::vector<LineWarning>& out);

std::string num(std::int64_t n);

// The number a numeric line is written from: the whole integer value of its text, so junk never
// reaches the line.
std::string number_of(std::string_view text);

// Two digits, with a leading zero.
std::string two(int n);

bool starts_case_blind(std::string_view text, std::string_view start);

std::string trimmed(std::string_view text);

// A number line read by the integer rule; an empty line stays empty.
std::string number_text(std::string_view text);
// The same as a number, nothing for an empty line; and written back so.
std::optional<std::int64_t> optional_number(std::string_view text);
std::string optional_text(const std::optional<std::int64_t>& n);

// A speed; 0 or less is missing.
std::int64_t speed_of(std::string_view text);

// The digits after "COM", or the whole line's integer when it does not start with "COM".
std::int64_t com_port_of(std::string_view text);

std::int64_t seconds_of_minutes(std::string_view text);

// The age on `today` of a DOOR.SYS birth date: mm/dd/yy, mm/dd/yyy (years since 1900) or
// mm/dd/yyyy; a two-digit year later than this year's is of the 1900s. No age for 01/01/00 (the
// "no date" of many boards), a date that does not exist or one after today.
std::string age_of_birth_date(std::string_view text, Date today);
// A birth date line read: the age, and the date itself in mm/dd/yy to be written as read.
void read_birth_date(std::string_view t, Reading& r);

void read_user_number(std::string_view t, Reading& r);

void read_security(std::string_view t, Reading& r);

void read_minutes(std::string_view t, Reading& r);

void read_screen_lines(std::string_view t, Reading& r);

void read_node(std::string_view t, Reading& r);

void read_real_name(std::string_view t, Reading& r);

void read_alias(std::string_view t, Reading& r);

// The one name of a layout that has no alias: both names.
void read_name(std::string_view t, Reading& r);

void read_connect_speed(std::string_view t, Reading& r);

void read_port_speed(std::string_view t, Reading& r);

std::string write_user_number(const V& v);

// BBSDEV.DRP's key for the user: the user number, empty where the input carries none.
std::string write_user_key(const V& v);

std::string write_security(const V& v);

std::string write_minutes(const V& v);

std::string write_node(const V& v);

// The name of CHAIN.TXT, CALLINFO.BBS and DORINFO: proper case, padded as the name choice left it;
// unpadded in the door-kit form.
std::string write_padded_name(const V& v);

// The lines of the layouts that write 0 for a local session: the connect speed and the COM port;
// and the minutes left, at least 0.
std::string write_connect_speed_or_0(const V& v);
std::string write_com_port_or_0(const V& v);
std::string write_minutes_left(const V& v);

// The chosen name split at its first space: the first word, and the rest.
std::string first_name(const V& v);
std::string last_name(const V& v);

// Y and N as BBSDEV.DRP and TRIBBS.SYS write them.
std::string write_yes_no(bool b);

// A COM port line of the layouts that write 0 for a local session: 0 is local; a remote session
// without a port number is on COM1.
void read_com_port(std::string_view t, Reading& r);

// The DOOR.SYS birth date mm/dd/yy of the record's age on the run's date: today's month and day
// that many years ago, so a door that computes the age gets it back; 01/01/00 for none.
std::string birth_date(const V& v);
// The same as a date; nothing for no date.
std::optional<Date> birth_date_of(const V& v);
// A date as mm/dd/yy.
std::string date_text(const Date& date);
// A date of the form mm/dd/yyyy as mm/dd/yy, for the 8-character fields door kits copy dates
// into; any other text as it is.
std::string short_date(std::string_view text);
// Seconds after midnight as hh:mm.
std::string clock_time(std::string_view seconds);
// Seconds after midnight as a number, 0 for one outside the day, as clock_time takes it.
std::int64_t day_seconds(std::string_view seconds);
// BBSDEV.DRP's logoff time: the run's clock plus the time left, in UTC, YYYY-MM-DDTHH:MM:SSZ.
std::string logoff_time(const V& v);

// The lines of the layouts that count the connection as DOS doors see it: the connect speed and
// the COM port, 0 for a local session, and the minutes left.
constexpr Line connect_speed_or_0_line() {
  return made_number("connect speed", Value::kConnectSpeed, write_connect_speed_or_0,
                     read_connect_speed);
}
constexpr Line com_port_or_0_line() {
  return made_number("COM port", Value::kComPort, write_com_port_or_0, read_com_port);
}
constexpr Line minutes_left_line() {
  return made_number("minutes left", Value::kTimeLeft, write_minutes_left, read_minutes);
}

}  // namespace doorutil::layouts
