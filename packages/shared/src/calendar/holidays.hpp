// Public holidays of the German states and the working-day and calendar-day counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/date_math.hpp"

namespace quandel::core::calendar {

// Easter Sunday (anonymous Gregorian algorithm).
Ymd easterSunday(int year);

// Normalises a state code: upper case; no value or empty gives "NW". "DE" and unknown codes mean
// nationwide holidays only.
std::string normaliseState(std::optional<std::string_view> state);

// The holidays of a year (1 to 9999) as days since 1970, ascending; computed once per year and
// state and kept for the life of the process.
const std::vector<std::int64_t>& holidayDays(int year, std::string_view state);

// The holidays as ISO dates, ascending; no value for a year outside 1 to 9999.
std::optional<std::vector<std::string>> holidays(std::int64_t year, std::string_view state);

bool isHoliday(Ymd date, std::string_view state);

// Monday to Friday without holidays, both ends included; 0 for invalid dates or an end before
// the start.
std::int64_t workingDays(std::string_view from, std::string_view to, std::string_view state);

// end - start + 1; 0 under the same conditions.
std::int64_t calendarDays(std::string_view from, std::string_view to);

// "{n} Arbeitstage (Feiertage geprüft)", or with the state's name when the server counted.
std::string workingDaysText(std::int64_t n, std::optional<std::string_view> serverState);
std::string calendarDaysText(std::int64_t n);

// The state's name for its code; the code itself when unknown.
std::string stateName(std::string_view code);

}  // namespace quandel::core::calendar
