// USERS.SYS: the user record PCBoard doors read beside PCBOARD.SYS, 258 bytes without conference
// fields, as Synchronet writes it: a header of 40 bytes, then the user.
#include <algorithm>
#include <array>
#include <string>

#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

using namespace places;

// Kilobytes as the record's bytes, and back.
std::string bytes_of(std::int64_t k) {
  // The bytes go into an unsigned 32-bit field, so the clamp comes before the multiplication:
  // 4194303 * 1024 is 4294966272, which fits, while one kilobyte more would be 4294967296, one
  // past the largest value. Negative totals are written as 0.
  return num(std::clamp<std::int64_t>(k, 0, 4194303) * 1024);
}
std::string kilobytes(std::string_view t) {
  // Division drops a part kilobyte: 1535 bytes read back as 1. Totals written by bytes_of within
  // its range come back exactly; a larger one comes back as 4194303.
  return num(integer_value(t) / 1024);
}

// Each element's place fixes where its bytes go, the offsets counting from the start of the file,
// header included: the name takes 26 bytes from 40, so the city starts at 66. The element's
// position still matters, as value_lines reports it. The phone fills two places, so both must be
// rewritten when it changes.
const std::array<Line, 18> kUsers = {
    at(word(0), fixed("version", "1530")),
    at(long_int(2), fixed("record number", "0")),
    at(word(6), fixed("record size", "218")),
    at(zero_ended(40, 26),
       made(
           "name", Value::kName, [](const V& v) { return v.chosen_name; }, read_name)),
    at(zero_ended(66, 25), field("city", Value::kCity, &Record::city)),
    at(zero_ended(91, 13), field("password", Value::kPassword, &Record::password)),
    at(zero_ended(104, 14), field("business phone", Value::kPhone, &Record::phone)),
    at(zero_ended(118, 14), field("home phone", Value::kPhone, &Record::phone)),
    at(byte(140), fixed("expert mode", "0")),
    at(chars(141, 1), fixed("protocol", "Z")),
    at(integer(145),
       made_number("security level", Value::kSecurity, write_security, read_security)),
    at(byte(149), made_number(
                      "page length", Value::kScreenLines,
                      [](const V& v) { return num(v.screen_lines); }, read_screen_lines)),
    at(word(150), transfers<&V::uploads, &Record::uploads>("uploads", Value::kUploads)),
    at(word(152), transfers<&V::downloads, &Record::downloads>("downloads", Value::kDownloads)),
    at(ulong_int(228),
       made_number(
           "bytes downloaded", Value::kDownloadK,
           [](const V& v) { return bytes_of(v.k_downloaded); },
           [](std::string_view t, Reading& r) { r.record().k_downloaded = kilobytes(t); })),
    at(ulong_int(232),
       made_number(
           "bytes uploaded", Value::kUploadK, [](const V& v) { return bytes_of(v.k_uploaded); },
           [](std::string_view t, Reading& r) { r.record().k_uploaded = kilobytes(t); })),
    at(long_int(237),
       made_number("user record", Value::kUserNumber, write_user_number, read_user_number)),
    // Set by a door that changed the record.
    at(byte(39), fixed("updated", "0")),
};

// Lacking: no connection at all, as a file of the user alone.
void start(Reading& r) {
  r.record().local = true;
}

}  // namespace

// A record_size above 0 sends rewrite_lines down its fixed-place branch, where fields are
// overwritten in a copy of the board's bytes. With no form_of set, the board's bytes and the newly
// rendered ones use the same default form. The 258 bytes are the 40 of the header plus the 218
// written as the record size.
const Entry kUsersSys{.letter = '\0',
                      .lines = kUsers,
                      .file_name = "users.sys",
                      .name = "users.sys",
                      .fewest = 1,
                      .limits = {},
                      .start = start,
                      .record_size = 258,
                      .fewest_bytes = 258,
                      .help = "Make USERS.SYS (PCBOARD.SYS's user record).",
                      .hint_rank = 13};

}  // namespace doorutil::layouts
