// PCBOARD.SYS: PCBoard's binary record, written in 14.5's form of 144 bytes and read in 14.x's 128
// too, and as WWIV writes it (its times in seconds, its speed cut to four digits).
#include <algorithm>
#include <array>
#include <string>

#include "doorutil/layouts/binary.h"
#include "doorutil/layouts/line.h"

namespace doorutil::layouts {
namespace {

using namespace places;

constexpr std::string_view kWwiv = "WWIV";

// A speed in the five characters of its field: the largest standard rate that fits where it is
// longer.
std::string five_digits(std::int64_t speed) {
  return num(speed > 99999 ? 57600 : std::max<std::int64_t>(speed, 0));
}

// The form read: the time fields count seconds in WWIV's.
void read_form(std::string_view t, Reading& r) {
  r.seconds = t == kWwiv;
}

void read_port_speed_text(std::string_view t, Reading& r) {
  r.port = speed_of(t);
}

// "Local", else the speed. WWIV cuts a speed to its first four digits of five ("3840" for
// 38400, "0030" for 300): the port speed is taken where it begins so.
void read_carrier(std::string_view t, Reading& r) {
  const std::string text = trimmed(t);
  r.record().local = same_case_blind(text, "Local");
  if (r.record().local) return;
  std::int64_t speed = speed_of(text);
  if (r.seconds && text.size() == 4 && all_digits(text)) {
    std::string port = num(r.port);
    port.insert(0, port.size() < 5 ? 5 - port.size() : 0, '0');
    speed = port.starts_with(text) ? r.port : speed * 10;
  }
  if (speed > 0) r.connect = speed;
}

// The minutes left, or WWIV's seconds.
void read_time_left(std::string_view t, Reading& r) {
  const std::int64_t n = std::max<std::int64_t>(integer_value(t), 0);
  r.record().seconds_left = r.seconds ? n : n * 60;
}

// Minutes after midnight, from the record's seconds.
std::string logon_minute(const V& v) {
  return num(day_seconds(v.record->logon_time) / 60);
}

constexpr std::array<Line, 31> kPcboard = {
    at(form(), made("form", Value::kNone, nullptr, read_form)),
    at(chars(0, 2), fixed("display on", "-1")),
    at(chars(2, 2), fixed("printer on", " 0")),
    at(chars(4, 2), fixed("page bell", " 0")),
    at(chars(6, 2), fixed("caller alarm", " 0")),
    at(chars(8, 1), fixed("sysop next", " ")),
    at(chars(9, 2), fixed("error corrected", "-1")),
    at(chars(11, 1), made(
                         "graphics mode", Value::kAnsi,
                         [](const V& v) { return std::string(v.options.ansi ? "Y" : "N"); },
                         [](std::string_view t, Reading& r) { r.record().ansi = t == "Y"; })),
    at(chars(12, 1), fixed("node chat", "A")),
    at(chars(13, 5),
       made(
           "port speed", Value::kPortSpeed, [](const V& v) { return five_digits(v.port_speed); },
           read_port_speed_text)),
    at(chars(18, 5),
       made(
           "carrier speed", Value::kConnectSpeed,
           [](const V& v) { return v.local ? std::string("Local") : five_digits(v.connect_speed); },
           read_carrier)),
    at(word(23),
       made_number("user record", Value::kUserNumber, write_user_number, read_user_number)),
    // The first word of the name as its own field writes it.
    at(chars(25, 15),
       made("first name", Value::kNone,
            [](const V& v) { return v.chosen_name.substr(0, v.chosen_name.find(' ')); })),
    at(chars(40, 12), field("password", Value::kPassword, &Record::password)),
    at(word(52), made_number("logon minute", Value::kLogonTime, logon_minute,
                             [](std::string_view t, Reading& r) {
                               r.record().logon_time =
                                   num(std::clamp<std::int64_t>(integer_value(t), 0, 1439) * 60);
                             })),
    at(integer(54), fixed("minutes used", "0")),
    at(chars(56, 5), made("logon time", Value::kNone,
                          [](const V& v) { return clock_time(v.record->logon_time); })),
    at(integer(61), made_number("minutes allowed", Value::kNone, write_minutes_left)),
    at(chars(80, 4), fixed("language", "")),
    at(chars(84, 25),
       made(
           "name", Value::kName, [](const V& v) { return v.chosen_name; }, read_name)),
    at(integer(109),
       made_number("minutes left", Value::kTimeLeft, write_minutes_left, read_time_left)),
    at(byte(111), made_number("node", Value::kNode, write_node, read_node)),
    at(chars(112, 5), fixed("event time", "00:00")),
    at(chars(117, 2), fixed("event active", " 0")),
    at(chars(119, 2), fixed("event slide", " 0")),
    at(chars(125, 1), made(
                          "COM port", Value::kComPort,
                          // One digit, 0 for a local session; a remote one on a port it cannot hold
                          // is on COM1, as a remote session without a port is read.
                          [](const V& v) {
                            const std::int64_t port = integer_value(v.record->com_port);
                            if (v.local) return std::string("0");
                            return port < 1 || port > 9 ? std::string("1") : num(port);
                          },
                          [](std::string_view t, Reading& r) {
                            if (!t.empty() && t[0] >= '1' && t[0] <= '9') r.com_port = t[0] - '0';
                          })),
    at(chars(126, 1), fixed("pack flag", " ")),
    at(chars(127, 1), fixed("speed flag", " ")),
    // 14.5's own.
    at(byte(128),
       made_number(
           "ANSI", Value::kAnsi, [](const V& v) { return std::string(v.options.ansi ? "1" : "0"); },
           [](std::string_view t, Reading& r) { r.record().ansi = integer_value(t) != 0; })),
    at(chars(133, 1), fixed("yes character", "Y")),
    at(chars(134, 1), fixed("no character", "N")),
};

// WWIV's record: the same places, but its ANSI flag is a digit, not a byte, and what follows it
// is its own.
constexpr std::array<Place, kPcboard.size()> wwiv_places() {
  std::array<Place, kPcboard.size()> places{};
  for (std::size_t i = 0; i < kPcboard.size(); ++i) {
    const Place& p = kPcboard[i].place;
    if (p.offset < 128 || p.type == Field::kForm) places[i] = p;
    if (p.offset == 128) places[i] = chars(128, 1);
  }
  return places;
}
constexpr std::array<Place, kPcboard.size()> kWwivPlaces = wwiv_places();

// WWIV's marks: its ANSI flag a digit, or its speed of four digits and a NUL.
BinaryForm form_of(std::string_view bytes) {
  const bool digit = bytes.size() > 128 && (bytes[128] == '0' || bytes[128] == '1');
  const bool cut = bytes.size() >= 23 && bytes.substr(18, 5).find('\0') != std::string_view::npos;
  if (digit || cut) return {kWwiv, kWwivPlaces};
  return {bytes.size() >= 144 ? "PCBoard 14.5" : "PCBoard 14.x", {}};
}

}  // namespace

const Entry kPcboardSys{.letter = '\0',
                        .lines = kPcboard,
                        .file_name = "pcboard.sys",
                        .name = "pcboard.sys",
                        .fewest = 1,
                        .limits = {},
                        .record_size = 144,
                        .fewest_bytes = 128,
                        .form_of = form_of,
                        .help = "Make PCBOARD.SYS.",
                        .hint_rank = 12};

}  // namespace doorutil::layouts
