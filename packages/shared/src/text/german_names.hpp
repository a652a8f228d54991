// German month and weekday names and the month lookup by a typed or printed word.
#pragma once

#include <array>
#include <string_view>

namespace quandel::core {

inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "Januar", "Februar", "M\u00e4rz",    "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Index 0 is Sunday.
inline constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

// Month 1..12 whose name (lower case, first "ä" read as "a") starts with the word's first three
// letters treated the same way; 0 when none does. Words are UTF-8.
int monthFromWordPrefix(std::string_view word);

}  // namespace quandel::core
