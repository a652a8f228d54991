// Understanding what people type into date, month and time fields ("17.10.", "morgen", "okt 26",
// "930"). `now` is the reference moment as an ISO timestamp; "today" is the date in Germany.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quandel::core::input {

// ISO date, or no value when the text is not understood or names no real day.
std::optional<std::string> parseTypedDate(std::string_view text, std::string_view now);
// "YYYY-MM", or no value.
std::optional<std::string> parseTypedMonth(std::string_view text, std::string_view now);
// "HH:MM", or no value.
std::optional<std::string> parseTypedTime(std::string_view text, std::string_view now);

// A typed two-digit year: 2000 + yy, unless that is more than 20 years after this year.
int typedCentury(int twoDigits, int currentYear);

}  // namespace quandel::core::input
