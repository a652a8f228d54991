// The public holidays of the German states as a data table.
#pragma once

#include <array>
#include <string_view>

namespace quandel::core::calendar {

struct State {
  std::string_view code;
  std::string_view name;
};

// The 16 states in list order.
inline constexpr std::array<State, 16> kStates = {{
    {"BW", "Baden-W\u00fcrttemberg"}, {"BY", "Bayern"},
    {"BE", "Berlin"},                 {"BB", "Brandenburg"},
    {"HB", "Bremen"},                 {"HH", "Hamburg"},
    {"HE", "Hessen"},                 {"MV", "Mecklenburg-Vorpommern"},
    {"NI", "Niedersachsen"},          {"NW", "Nordrhein-Westfalen"},
    {"RP", "Rheinland-Pfalz"},        {"SL", "Saarland"},
    {"SN", "Sachsen"},                {"ST", "Sachsen-Anhalt"},
    {"SH", "Schleswig-Holstein"},     {"TH", "Th\u00fcringen"},
}};

enum class Anchor {
  Fixed,       // month and day
  Easter,      // offset days from Easter Sunday
  Repentance,  // the last Wednesday strictly before 23 November
};

struct HolidayRule {
  Anchor anchor;
  int month;   // Fixed only
  int day;     // Fixed: day of month; Easter: offset in days
  std::string_view states;  // space-separated codes; empty = every state and nationwide
  int fromYear;
  int toYear;
};

inline constexpr int kAlways = 0;
inline constexpr int kForever = 99999;

// Start years follow the laws that introduced the days: Women's Day in Berlin 2019 and
// Mecklenburg-Vorpommern 2023, World Children's Day in Thuringia 2019, Reformation Day in the four
// northern states 2018 and once nationwide in 2017.
inline constexpr HolidayRule kHolidayRules[] = {
    {Anchor::Fixed, 1, 1, "", kAlways, kForever},
    {Anchor::Easter, 0, -2, "", kAlways, kForever},
    {Anchor::Easter, 0, 1, "", kAlways, kForever},
    {Anchor::Fixed, 5, 1, "", kAlways, kForever},
    {Anchor::Easter, 0, 39, "", kAlways, kForever},
    {Anchor::Easter, 0, 50, "", kAlways, kForever},
    {Anchor::Fixed, 10, 3, "", kAlways, kForever},
    {Anchor::Fixed, 12, 25, "", kAlways, kForever},
    {Anchor::Fixed, 12, 26, "", kAlways, kForever},
    {Anchor::Fixed, 1, 6, "BW BY ST", kAlways, kForever},
    {Anchor::Fixed, 3, 8, "BE", 2019, kForever},
    {Anchor::Fixed, 3, 8, "MV", 2023, kForever},
    {Anchor::Easter, 0, 60, "BW BY HE NW RP SL", kAlways, kForever},
    {Anchor::Fixed, 8, 15, "SL", kAlways, kForever},
    {Anchor::Fixed, 9, 20, "TH", 2019, kForever},
    {Anchor::Fixed, 10, 31, "BB MV SN ST TH", kAlways, kForever},
    {Anchor::Fixed, 10, 31, "HB HH NI SH", 2018, kForever},
    {Anchor::Fixed, 10, 31, "", 2017, 2017},
    {Anchor::Fixed, 11, 1, "BW BY NW RP SL", kAlways, kForever},
    {Anchor::Repentance, 0, 0, "SN", kAlways, kForever},
};

}  // namespace quandel::core::calendar
