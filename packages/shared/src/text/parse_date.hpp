// Finding a date in German text: "16.10.2026", "16.10.26", "16. Oktober 2026" or ISO.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quandel::core {

// The first date found (ISO form first, then numeric German, then with a month name) as an ISO
// date, or no value. `now` (ISO timestamp) decides the century of two-digit years.
std::optional<std::string> parseDate(std::string_view text, std::string_view now);

// The century rule for a two-digit year: 1900 + y when y > (current year mod 100) + 20.
int expandTwoDigitYear(int twoDigits, int currentYear);

}  // namespace quandel::core
