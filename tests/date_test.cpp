// The calendar both ways, and a caller's age on a date.
#include "doorutil/date.h"

#include <gtest/gtest.h>

namespace doorutil {
namespace {

// Day limits are checked on both sides: 86399 is the last second of 1970-01-01 and 86400 the first
// of the next day.
TEST(UtcDate, OfAnInstant) {
  EXPECT_EQ(utc_date(0), (Date{1970, 1, 1}));
  EXPECT_EQ(utc_date(86399), (Date{1970, 1, 1}));
  EXPECT_EQ(utc_date(86400), (Date{1970, 1, 2}));
  EXPECT_EQ(utc_date(951782400), (Date{2000, 2, 29}));
  EXPECT_EQ(utc_date(1797984000 - 1), (Date{2026, 12, 22}));
  EXPECT_EQ(utc_date(1797984000), (Date{2026, 12, 23}));
  EXPECT_EQ(utc_date(4107542400), (Date{2100, 3, 1}));  // 2100 is not a leap year
  // One second before the epoch belongs to the day before, so the division by 86400 must round
  // down. Cut toward zero, -1 would give day 0, 1970-01-01.
  EXPECT_EQ(utc_date(-1), (Date{1969, 12, 31}));
}

// Every day from year 0 to 9999 counted, each the day after the one before, and counted back.
TEST(Calendar, EveryDayFollowsTheOneBeforeBothWays) {
  const std::int64_t first = days_since_1970(Date{0, 1, 1});
  EXPECT_EQ(first, -719528);
  EXPECT_EQ(days_since_1970(Date{1970, 1, 1}), 0);
  EXPECT_EQ(days_since_1970(Date{2000, 3, 1}), 11017);
  Date expected{0, 1, 1};
  // The day number and the hand-kept date advance together. ASSERT ends the walk at the first
  // mismatch, as one slip would make nearly every later day fail too.
  for (std::int64_t day = first; expected.year < 10000; ++day) {
    ASSERT_EQ(date_of_day(day), expected) << day;
    ASSERT_EQ(days_since_1970(expected), day);
    if (++expected.day > days_in_month(expected.month, expected.year)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

// The walk above takes its month lengths from days_in_month, so fixed values are checked here:
// 1900 divides by 100 but not by 400 and has 28 days, while 2000 has 29.
TEST(Calendar, LeapYears) {
  EXPECT_EQ(days_in_month(2, 2024), 29);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2027), 28);
  EXPECT_EQ(days_in_month(12, 2027), 31);
  EXPECT_EQ(days_in_month(4, 2027), 30);
}

TEST(AgeOn, CountsTheBirthdayOfThisYear) {
  struct Case {
    Date born;
    Date today;
    int age;
  };
  // The age is the difference in years, less one before the birthday: 1993 - 1965 = 28, but 27 on
  // September 25. Someone born on February 29 turns a year older on March 1 in a common year.
  for (const Case& c :
       {Case{{1965, 9, 26}, {1993, 9, 25}, 27}, Case{{1965, 9, 26}, {1993, 9, 26}, 28},
        Case{{1965, 9, 26}, {1993, 8, 30}, 27}, Case{{1965, 9, 26}, {1993, 10, 1}, 28},
        Case{{1993, 1, 1}, {1993, 1, 1}, 0},     // born today
        Case{{1993, 12, 31}, {1993, 6, 1}, -1},  // later this year
        Case{{1994, 1, 1}, {1993, 6, 1}, -1},    // in the future
        Case{{2000, 2, 29}, {2026, 2, 28}, 25}, Case{{2000, 2, 29}, {2026, 3, 1}, 26}}) {
    EXPECT_EQ(age_on(c.born, c.today), c.age)
        << c.born.year << "-" << c.born.month << "-" << c.born.day << " on " << c.today.year << "-"
        << c.today.month << "-" << c.today.day;
  }
}

}  // namespace
}  // namespace doorutil
