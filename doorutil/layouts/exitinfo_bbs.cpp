// EXITINFO.BBS: the binary QuickBBS and RemoteAccess record, written in QuickBBS 2.75's form of
// 903 bytes, as Synchronet writes it, and read in the four forms OpenDoors tells apart by size.
#include <algorithm>
#include <array>
#include <string>

#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

using namespace places;

// The attribute bits of the user record.
constexpr int kClearScreen = 1 << 1;
constexpr int kPagePausing = 1 << 2;
constexpr int kAnsiBit = 1 << 3;
constexpr int kFemale = 1 << 7;

// The largest standard rate that the 16-bit speed holds.
constexpr std::int64_t kLargestRate = 57600;

// A date as the record's 8 bytes hold it: MM-DD-YY; any other text as it is, cut as the field
// cuts it.
std::string dashed(std::string_view date) {
  std::string out(without_trailing_spaces(date.substr(0, 8)));
  if (looks_like_date(out)) std::replace(out.begin(), out.end(), '/', '-');
  return out;
}
// The same read back as MM/DD/YY, as the other layouts write a date (and Synchronet writes it
// here too); any other text as it is.
std::string slashed(std::string_view date) {
  std::string out = trimmed(date);
  if (out.find('/') != std::string::npos) return out;  // slashes already, or no date
  std::string with_slashes = out;
  std::replace(with_slashes.begin(), with_slashes.end(), '-', '/');
  return looks_like_date(with_slashes) ? with_slashes : out;
}

std::string write_speed(const V& v) {
  if (v.local) return "0";
  return num(v.connect_speed > 65535 ? kLargestRate : v.connect_speed);
}

// A speed of 0 is a local session, as OpenDoors takes it.
void read_speed(std::string_view t, Reading& r) {
  const std::int64_t speed = integer_value(t);
  r.record().local = speed == 0;
  if (speed > 0) r.connect = r.port = speed;
}

std::string write_attributes(const V& v) {
  int bits = kClearScreen | kPagePausing;
  if (v.options.ansi) bits |= kAnsiBit;
  if (same_case_blind(trimmed(v.record->sex), "F")) bits |= kFemale;
  return num(bits);
}

void read_attributes(std::string_view t, Reading& r) {
  const std::int64_t bits = integer_value(t);
  r.record().ansi = (bits & kAnsiBit) != 0;
  r.record().sex = (bits & kFemale) != 0 ? "F" : "M";
}

// "HH:MM" as seconds after midnight; nothing for any other text.
void read_clock(std::string_view t, Reading& r) {
  const std::string text = trimmed(t);
  if (text.size() != 5 || text[2] != ':' || !all_digits(text.substr(0, 2)) ||
      !all_digits(text.substr(3))) {
    return;
  }
  const std::int64_t hours = integer_value(text.substr(0, 2));
  const std::int64_t minutes = integer_value(text.substr(3));
  if (hours < 24 && minutes < 60) r.record().logon_time = num(hours * 3600 + minutes * 60);
}

constexpr std::array<Line, 30> kExitinfo = {
    at(form(), made("form", Value::kNone, nullptr)),
    at(word(0), made_number("baud rate", Value::kConnectSpeed, write_speed, read_speed)),
    at(long_int(2), made_number("system calls", Value::kNone, nullptr)),
    at(pascal(241, 35),
       made(
           "user name", Value::kName, [](const V& v) { return v.chosen_name; }, read_name)),
    // RemoteAccess 2's own: the alias beside the name.
    at({}, made("handle", Value::kAlias, nullptr,
                [](std::string_view t, Reading& r) {
                  if (!t.empty()) r.record().alias = std::string(t);
                })),
    at(pascal(277, 25), field("location", Value::kCity, &Record::city)),
    at(pascal(303, 15), field("password", Value::kPassword, &Record::password)),
    at(pascal(319, 12), field("data phone", Value::kPhone, &Record::phone)),
    at(pascal(332, 12), field("home phone", Value::kPhone, &Record::phone)),
    at(pascal(351, 8),
       made(
           "last date on", Value::kLastLogon,
           [](const V& v) { return dashed(short_date(v.record->last_logon)); },
           [](std::string_view t, Reading& r) { r.record().last_logon = slashed(t); })),
    at(byte(360), made_number("attributes", Value::kAnsi, write_attributes, read_attributes)),
    at(word(373), made_number("security level", Value::kSecurity, write_security, read_security)),
    at(word(377), transfers<&V::uploads, &Record::uploads>("uploads", Value::kUploads)),
    at(word(379), transfers<&V::downloads, &Record::downloads>("downloads", Value::kDownloads)),
    at(word(381), transfers<&V::k_uploaded, &Record::k_uploaded>("K uploaded", Value::kUploadK)),
    at(word(383),
       transfers<&V::k_downloaded, &Record::k_downloaded>("K downloaded", Value::kDownloadK)),
    at(integer(389), made_number(
                         "screen length", Value::kScreenLines,
                         [](const V& v) { return num(v.screen_lines); }, read_screen_lines)),
    at(pascal(420, 5),
       made(
           "login time", Value::kLogonTime,
           [](const V& v) { return clock_time(v.record->logon_time); }, read_clock)),
    at(pascal(426, 8), made("login date", Value::kNone,
                            [](const V& v) { return dashed(date_text(v.options.today)); })),
    at(integer(435), minutes_left_line()),
    at(long_int(437), made_number(
                          "login seconds", Value::kNone,
                          [](const V& v) { return num(day_seconds(v.record->logon_time)); },
                          // Exact where a board writes it (Synchronet leaves it 0).
                          [](std::string_view t, Reading& r) {
                            const std::int64_t seconds = integer_value(t);
                            if (seconds > 0 && seconds < 86400)
                              r.record().logon_time = num(seconds);
                          })),
    at(integer(445),
       made_number("user record", Value::kUserNumber, write_user_number, read_user_number)),
    // RemoteAccess 2's own: the birth date.
    at({}, made("birth date", Value::kNone, nullptr,
                [](std::string_view t, Reading& r) {
                  if (!t.empty()) read_birth_date(slashed(t), r);
                })),
    // QuickBBS 2.75's tail, as Synchronet extends it.
    at(byte(644), fixed("clear screen", "1")),
    at(byte(645), fixed("more prompts", "1")),
    at(byte(646), fixed("graphics mode", "1")),
    at(integer(648), made_number("screen length again", Value::kScreenLines,
                                 [](const V& v) { return num(v.screen_lines); })),
    at(byte(650), fixed("error-free connect", "1")),
    at(byte(701), made_number("ANSI capable", Value::kAnsi,
                              [](const V& v) { return std::string(v.options.ansi ? "1" : "0"); })),
    at(byte(703), made_number("RIP active", Value::kNone, nullptr)),
};

// RemoteAccess 2's record: each line's place in it, in the order of the table.
constexpr std::array<Place, kExitinfo.size()> kRa2 = {
    form(),
    word(0),
    long_int(2),
    pascal(241, 35),
    pascal(507, 35),
    pascal(277, 25),
    pascal(1210, 15),
    pascal(628, 15),
    pascal(644, 15),
    pascal(666, 8),
    byte(675),
    word(691),
    long_int(701),
    long_int(705),
    long_int(709),
    long_int(713),
    word(723),
    pascal(1278, 5),
    pascal(1284, 8),
    word(1293),
    long_int(1295),
    integer(1299),
    pascal(1137, 8),
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};

// RemoteAccess 1's record, and its extended form: the fields of the first 453 bytes only, shared
// with QuickBBS.
constexpr std::array<Place, kExitinfo.size()> common_places() {
  std::array<Place, kExitinfo.size()> places{};
  for (std::size_t i = 0; i < kExitinfo.size(); ++i) {
    const Place& p = kExitinfo[i].place;
    if (p.type == Field::kForm || (p.type != Field::kNone && p.offset + p.size <= 453)) {
      places[i] = p;
    }
  }
  return places;
}
constexpr std::array<Place, kExitinfo.size()> kRa1 = common_places();

// The form by size, as OpenDoors tells them apart.
BinaryForm form_of(std::string_view bytes) {
  if (bytes.size() >= 2363) return {"RemoteAccess 2", kRa2};
  if (bytes.size() >= 1493) return {"RemoteAccess 1, extended", kRa1};
  if (bytes.size() >= 477) return {"QuickBBS 2.75", {}};
  return {"RemoteAccess 1", kRa1};
}

}  // namespace

const Entry kExitinfoBbs{.letter = '\0',
                         .lines = kExitinfo,
                         .file_name = "exitinfo.bbs",
                         .name = "exitinfo.bbs",
                         .fewest = 1,
                         .limits = {},
                         .dated = true,
                         .record_size = 903,
                         .fewest_bytes = 452,
                         .form_of = form_of,
                         .help = "Make EXITINFO.BBS (with a DORINFO1.DEF beside it).",
                         .hint_rank = 11};

}  // namespace doorutil::layouts
