// Proleptic Gregorian day arithmetic on plain calendar dates, without any time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::core {

struct Ymd {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// Days since 1970-01-01 and back.
std::int64_t daysFromCivil(Ymd date);
Ymd civilFromDays(std::int64_t days);
// 0 = Sunday ... 6 = Saturday.
int weekday(std::int64_t days);

// A real day with year 1 to 9999.
bool isValidDate(std::int64_t year, std::int64_t month, std::int64_t day);
// "YYYY-MM-DD" exactly, naming a real day.
std::optional<Ymd> readIsoDate(std::string_view text);
// Zero-padded "YYYY-MM-DD".
std::string isoDate(Ymd date);

// ISO date from parts, or no value for anything that is not a real day in years 1 to 9999.
std::optional<std::string> makeDate(std::int64_t year, std::int64_t month, std::int64_t day);
// Whole days from a to b.
std::optional<std::int64_t> dayDiff(std::string_view a, std::string_view b);
// The date n days later (n may be negative); no value outside years 1 to 9999.
std::optional<std::string> addDays(std::string_view date, std::int64_t n);

}  // namespace quandel::core
