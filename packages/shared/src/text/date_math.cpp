/*
 * Converts between proleptic Gregorian dates and a count of days from 1970-01-01, and builds the
 * ISO helpers on that count. readIsoDate checks the exact shape and that the day is real in years
 * 1 to 9999. dayDiff and addDays work through daysFromCivil and civilFromDays, and addDays keeps
 * its result inside the same year range.
 */
#include "text/date_math.hpp"

#include <cstdio>

namespace quandel::core {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// addDays rejects any n wider than the span between these two bounds before adding, so the sum
// cannot overflow.
constexpr std::int64_t kFirstDay = -719162;   // 0001-01-01
constexpr std::int64_t kLastDay = 2932896;    // 9999-12-31

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  // month must be 1 to 12 because it indexes the table directly.
  return kDays[month - 1];
}

// Howard Hinnant's days_from_civil.
std::int64_t daysFromCivil(Ymd date) {
  // Years are counted from March so the leap day ends the year. For 1970-01-01 this gives y 1969,
  // era 4, yoe 369, mp 10, doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t mp = (date.month + 9) % 12;
  std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Ymd civilFromDays(std::int64_t days) {
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int weekday(std::int64_t days) {
  // % is negative for days before 1970, so the next line folds the result into 0 to 6.
  std::int64_t w = (days + 4) % 7;  // 1970-01-01 was a Thursday
  return static_cast<int>(w < 0 ? w + 7 : w);
}

bool isValidDate(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= daysInMonth(static_cast<int>(year), static_cast<int>(month));
}

std::optional<Ymd> readIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[i])) return std::nullopt;
  }
  auto num = [&](std::size_t from, std::size_t len) {
    int v = 0;
    for (std::size_t i = from; i < from + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  Ymd d{num(0, 4), num(5, 2), num(8, 2)};
  if (!isValidDate(d.year, d.month, d.day)) return std::nullopt;
  return d;
}

std::string isoDate(Ymd date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buf;
}

std::optional<std::string> makeDate(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (!isValidDate(year, month, day)) return std::nullopt;
  return isoDate({static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)});
}

std::optional<std::int64_t> dayDiff(std::string_view a, std::string_view b) {
  auto da = readIsoDate(a);
  auto db = readIsoDate(b);
  if (!da || !db) return std::nullopt;
  return daysFromCivil(*db) - daysFromCivil(*da);
}

std::optional<std::string> addDays(std::string_view date, std::int64_t n) {
  auto d = readIsoDate(date);
  // The check comes before the addition so that an extreme n cannot overflow the int64 sum.
  if (!d || n > kLastDay - kFirstDay || n < kFirstDay - kLastDay) return std::nullopt;
  std::int64_t target = daysFromCivil(*d) + n;
  if (target < kFirstDay || target > kLastDay) return std::nullopt;
  return isoDate(civilFromDays(target));
}

}  // namespace quandel::core
