// The readers, writers and helpers that several layouts share.
#include "doorutil/layouts/line.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace doorutil::layouts {

std::string or_else(std::string_view text, std::string_view fallback) {
  text = without_trailing_spaces(text);
  return std::string(text.empty() ? fallback : text);
}

std::string software(const V& v) {
  return or_else(v.record->bbs_software, Placeholders::kDefaultSoftware);
}

std::string num(std::int64_t n) {
  return std::to_string(n);
}

std::string number_of(std::string_view text) {
  return num(integer_value(text));
}

// Keeps just the last two digits, so 123 gives "23". `n` must not be negative, as a negative
// remainder added to '0' is no digit.
std::string two(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string date_text(const Date& date) {
  // The remainder of a negative year is negative in C++; adding 100 and reducing again brings it
  // into 0 to 99, as `two` needs. 1985 gives 85 and -1 gives 99.
  return two(date.month) + "/" + two(date.day) + "/" + two(((date.year % 100) + 100) % 100);
}

bool starts_case_blind(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && same_case_blind(text.substr(0, start.size()), start);
}

std::string trimmed(std::string_view text) {
  return std::string(without_trailing_spaces(text));
}

std::string number_text(std::string_view text) {
  // `num` gives at least one digit for any number, so a blank line has to be caught before
  // `number_of` sees it.
  return without_trailing_spaces(text).empty() ? std::string() : number_of(text);
}

std::optional<std::int64_t> optional_number(std::string_view text) {
  if (without_trailing_spaces(text).empty()) return std::nullopt;
  return integer_value(text);
}

// The counterpart of `optional_number`: a line that held 0 goes back as "0", and one that held
// nothing goes back empty.
std::string optional_text(const std::optional<std::int64_t>& n) {
  return n ? num(*n) : std::string();
}

std::int64_t speed_of(std::string_view text) {
  // A negative speed folds into 0, the value that `connect` and `port` in Reading hold for a
  // missing one.
  return std::max<std::int64_t>(0, integer_value(text));
}

std::int64_t com_port_of(std::string_view text) {
  return starts_case_blind(text, "COM") ? integer_value(text.substr(3)) : integer_value(text);
}

std::int64_t seconds_of_minutes(std::string_view text) {
  const std::int64_t minutes = integer_value(text);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 60;
  // Clamped before the multiplication, since signed overflow is undefined. The sign is kept: -5
  // minutes become -300 seconds.
  return std::clamp(minutes, -kMax, kMax) * 60;
}

namespace {

// A birth date read as age_of_birth_date reads it, with its age; nothing where it gives none.
struct Birth {
  Date date;
  int age;
};
// Both `age_of_birth_date` and `read_birth_date` go through here, so the age and the date they
// give come from the same checks.
std::optional<Birth> birth_of(std::string_view text, Date today) {
  text = without_trailing_spaces(text);
  // The length test has to come first, as it makes the reads at 2 and 5 valid; it also leaves at
  // least two characters for the year.
  if (text.size() < 8 || text[2] != '/' || text[5] != '/' || text == "01/01/00") return {};
  const std::string_view mm = text.substr(0, 2);
  const std::string_view dd = text.substr(3, 2);
  const std::string_view yy = text.substr(6);
  // With digits alone and at most four of them, each part fits an int, so the casts below lose
  // nothing.
  if (!all_digits(mm) || !all_digits(dd) || !all_digits(yy) || yy.size() > 4) return {};
  const auto month = static_cast<int>(integer_value(mm));
  const auto day = static_cast<int>(integer_value(dd));
  auto year = static_cast<int>(integer_value(yy));
  // With today in 2024, "24" is 2024 and "25" is 1925.
  if (yy.size() == 2) year += year > today.year % 100 ? 1900 : 2000;
  // "103" is 2003. The century must be settled before the day is checked, because February's
  // length depends on the full year.
  if (yy.size() == 3) year += 1900;
  // The month is tested before `days_in_month` is called, so that call gets only 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(month, year)) return {};
  const Date born{year, month, day};
  const int age = age_on(born, today);
  if (age < 0) return {};
  return Birth{born, age};
}

}  // namespace

std::string age_of_birth_date(std::string_view text, Date today) {
  const std::optional<Birth> b = birth_of(text, today);
  return b ? num(b->age) : std::string();
}

void read_birth_date(std::string_view t, Reading& r) {
  const std::optional<Birth> b = birth_of(t, r.today);
  // Both fields are set whatever the line holds: one that gives no date clears the age and the
  // date together, so they can't disagree.
  r.record().age = b ? num(b->age) : std::string();
  r.record().birth_date = b ? std::optional<Date>(b->date) : std::nullopt;
}

void read_user_number(std::string_view t, Reading& r) {
  r.record().user_number = integer_value16(t);
}

void read_security(std::string_view t, Reading& r) {
  r.record().security = integer_value16(t);
}

void read_minutes(std::string_view t, Reading& r) {
  r.record().seconds_left = seconds_of_minutes(t);
}

void read_screen_lines(std::string_view t, Reading& r) {
  r.record().screen_lines = optional_number(t);
}

void read_node(std::string_view t, Reading& r) {
  const std::int64_t node = integer_value(t);
  // A number outside 1 to 999 leaves the node as it was before this line.
  if (node >= 1 && node <= 999) r.out.node = static_cast<int>(node);
}

void read_real_name(std::string_view t, Reading& r) {
  r.record().real_name = trimmed(t);
}

void read_alias(std::string_view t, Reading& r) {
  r.record().alias = trimmed(t);
}

void read_name(std::string_view t, Reading& r) {
  r.record().alias = r.record().real_name = trimmed(t);
}

void read_connect_speed(std::string_view t, Reading& r) {
  r.connect = speed_of(t);
}

void read_port_speed(std::string_view t, Reading& r) {
  r.port = speed_of(t);
}

std::string write_user_number(const V& v) {
  return num(v.record->user_number);
}

std::string write_user_key(const V& v) {
  return v.has_user_number ? write_user_number(v) : std::string();
}

std::string write_security(const V& v) {
  return num(v.record->security);
}

std::string write_minutes(const V& v) {
  return v.minutes;
}

std::string write_node(const V& v) {
  return num(v.options.node);
}

std::string write_padded_name(const V& v) {
  return v.options.run.kit ? v.chosen_name : v.padded_name;
}

std::string write_connect_speed_or_0(const V& v) {
  return num(v.local ? 0 : v.connect_speed);
}

std::string write_com_port_or_0(const V& v) {
  return v.local ? std::string("0") : v.record->com_port;
}

std::string write_minutes_left(const V& v) {
  return num(v.minutes_left);
}

std::string first_name(const V& v) {
  // Without a space `find` gives npos, and `substr` then takes the whole name.
  return v.chosen_as_read.substr(0, v.chosen_as_read.find(' '));
}

std::string last_name(const V& v) {
  const std::size_t space = v.chosen_as_read.find(' ');
  // The npos case needs its own answer: npos + 1 wraps to 0, and a one-word name would come back
  // as the last name too. "Mary Ann Lee" gives "Ann Lee".
  return space == std::string::npos ? std::string() : v.chosen_as_read.substr(space + 1);
}

std::string write_yes_no(bool b) {
  return b ? "Y" : "N";
}

void read_com_port(std::string_view t, Reading& r) {
  const std::string_view port = without_trailing_spaces(t);
  // Only the exact text "0" is local; "COM0" counts as remote.
  r.record().local = port == "0";
  const std::int64_t n = com_port_of(port);
  // Without a positive number the port keeps its earlier value, which starts as 1 in Reading.
  if (n > 0) r.com_port = n;
}

// The birth date the input carried, as read; where it carried only the age (as CHAIN.TXT does),
// today's month and day that many years ago, so a door that computes the age gets it back.
std::optional<Date> birth_date_of(const V& v) {
  if (v.record->birth_date) return v.record->birth_date;
  const std::int64_t age = integer_value(v.record->age);
  // The bounds also keep the cast to int below from cutting the number.
  if (age < 1 || age > 150) return std::nullopt;
  const Date& today = v.options.today;
  const int year = today.year - static_cast<int>(age);
  // On 29 February 2024 an age of 30 leads to 1994, which has no such day, so the 28th is taken;
  // the age counted from it is still 30.
  const int day = today.month == 2 && today.day == 29 && !is_leap_year(year) ? 28 : today.day;
  return Date{year, today.month, day};
}

std::string birth_date(const V& v) {
  const std::optional<Date> born = birth_date_of(v);
  return born ? date_text(*born) : "01/01/00";
}

std::string short_date(std::string_view text) {
  text = without_trailing_spaces(text);
  const bool long_year = text.size() == 10 && text[2] == '/' && text[5] == '/' &&
                         all_digits(text.substr(0, 2)) && all_digits(text.substr(3, 2)) &&
                         all_digits(text.substr(6));
  // Drops the century: "07/04/1985" is "07/04/" and "85".
  if (long_year) return std::string(text.substr(0, 6)) + std::string(text.substr(8));
  return std::string(text);
}

std::int64_t day_seconds(std::string_view seconds) {
  const std::int64_t t = integer_value(seconds);
  // 86399 is the day's last second, 23:59:59. A value outside the day becomes midnight, so the
  // hour in `clock_time` stays within 0 to 23.
  return t < 0 || t > 86399 ? 0 : t;
}

std::string clock_time(std::string_view seconds) {
  const std::int64_t t = day_seconds(seconds);
  // 45296 is 12 hours and 2096 seconds, written "12:34"; the odd seconds are dropped, not rounded.
  return two(static_cast<int>(t / 3600)) + ":" + two(static_cast<int>(t % 3600 / 60));
}

// The run's clock plus the time left, at least a minute, in UTC, at most the last second of
// year 9999.
std::string logoff_time(const V& v) {
  constexpr std::int64_t kLast = 253402300799;  // 9999-12-31T23:59:59Z
  // Stopping 60 short of the last second leaves room for the minute that is added at least; a
  // negative clock counts as the start of 1970.
  const std::int64_t clock = std::clamp<std::int64_t>(v.options.clock, 0, kLast - 60);
  const std::int64_t left = std::max<std::int64_t>(v.seconds_left, 60);
  // Compares with the room that is left instead of adding first, since a huge time left would
  // overflow the sum.
  const std::int64_t at = left > kLast - clock ? kLast : clock + left;
  const Date d = utc_date(at);
  // `at` is never negative here, so the remainder is the second of the day that `utc_date` gave
  // for the date.
  const std::int64_t t = at % 86400;
  std::string year = num(d.year);
  while (year.size() < 4) year.insert(0, "0");
  return year + "-" + two(d.month) + "-" + two(d.day) + "T" + two(static_cast<int>(t / 3600)) +
         ":" + two(static_cast<int>(t % 3600 / 60)) + ":" + two(static_cast<int>(t % 60)) + "Z";
}

void warn_com_port(const Explained& file, int line, std::vector<LineWarning>& out) {
  // Nothing to warn of where the file ends before this line or the session is local.
  if (line > file.count() || file.local) return;
  const std::int64_t port = integer_value(file.read.record.com_port);
  if (port >= 10) {
    out.push_back({line, "COM port " + std::to_string(port) + "; OpenDoors reads one digit"});
  }
}

}  // namespace doorutil::layouts

namespace doorutil {

// Blank or other text gives nothing rather than false, so a caller can tell a missing answer from
// "N". Case and trailing spaces don't matter: "y " is true.
std::optional<bool> yes_or_no(std::string_view text) {
  text = without_trailing_spaces(text);
  if (same_case_blind(text, "Y")) return true;
  if (same_case_blind(text, "N")) return false;
  return std::nullopt;
}

}  // namespace doorutil
