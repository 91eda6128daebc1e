// Dates: the proleptic Gregorian calendar, and a caller's age.
#pragma once

#include <cstdint>

namespace doorutil {

struct Date {
  int year;   // e.g. 1993
  int month;  // 1..12
  int day;    // 1..31
  bool operator==(const Date&) const = default;
};

bool is_leap_year(int year);
// The days of a month (1..12) of a year.
int days_in_month(int month, int year);
// Days since 1970-01-01 of a date, and the date of such a day count.
std::int64_t days_since_1970(const Date& date);
Date date_of_day(std::int64_t days);
// The UTC date of an instant given in seconds since 1970-01-01 00:00 UTC.
Date utc_date(std::int64_t seconds);
// Age in whole years on `today` of someone born on `born`; negative before the birth.
int age_on(const Date& born, const Date& today);

}  // namespace doorutil
