// Calendar arithmetic on ISO dates ("YYYY-MM-DD") without any clock or time zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quandel::core::filing {

// Days since 1970-01-01 of a valid ISO date (a real calendar day, year 1..9999), else nothing.
std::optional<long> isoDayNumber(std::string_view iso);

bool isIsoDate(std::string_view iso);

// The ISO date of a day number (inverse of isoDayNumber).
std::string isoFromDayNumber(long days);

}  // namespace quandel::core::filing
