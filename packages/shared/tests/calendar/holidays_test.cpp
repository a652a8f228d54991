/*
 * Checks the calendar code against fixed facts and against a slow reference. It covers Easter
 * dates for listed years and the single November holiday of "SN". Working-day counts are compared
 * with a day-by-day walk for "DE" and each state in kStates. It also checks plausible totals over
 * years 1 to 9999, and that the nationwide days appear in each state's list.
 */
#include "calendar/holidays.hpp"

#include <gtest/gtest.h>

#include "calendar/holiday_rules.hpp"

namespace {

using namespace quandel::core;
using namespace quandel::core::calendar;

TEST(Easter, KnownSundays) {
  const std::vector<std::pair<int, Ymd>> known = {
      {1961, {1961, 4, 2}},  {2000, {2000, 4, 23}}, {2008, {2008, 3, 23}}, {2011, {2011, 4, 24}},
      {2019, {2019, 4, 21}}, {2024, {2024, 3, 31}}, {2025, {2025, 4, 20}}, {2026, {2026, 4, 5}},
      {2038, {2038, 4, 25}}, {2285, {2285, 3, 22}},
  };
  for (const auto& [year, sunday] : known) {
    EXPECT_EQ(easterSunday(year), sunday) << year;
    // weekday returns 0 for Sunday, so each computed Easter date must fall on a Sunday.
    EXPECT_EQ(weekday(daysFromCivil(easterSunday(year))), 0) << year;
  }
}

TEST(Holidays, RepentanceDayIsTheWednesdayBetween16And22November) {
  for (int year = 1995; year <= 2100; ++year) {
    const auto& days = holidayDays(year, "SN");
    int found = 0;
    for (auto d : days) {
      Ymd date = civilFromDays(d);
      if (date.month != 11) continue;
      ++found;
      EXPECT_EQ(weekday(d), 3) << year;
      EXPECT_GE(date.day, 16) << year;
      EXPECT_LE(date.day, 22) << year;
    }
    // "SN" must have exactly one November holiday in each year from 1995 to 2100.
    EXPECT_EQ(found, 1) << year;
  }
}

// The count must equal the plain day-by-day walk (weekday, not a holiday of its own year).
TEST(WorkingDays, MatchesTheDayByDayWalkForEveryState) {
  std::vector<std::string> states = {"DE"};
  for (const auto& s : kStates) states.emplace_back(s.code);
  const std::int64_t base = daysFromCivil({2016, 12, 20});
  std::uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so every run checks the same ranges.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const auto& state : states) {
    for (int run = 0; run < 40; ++run) {
      std::int64_t from = base + next() % 3300;
      // The end can fall up to five days before the start. The walk then counts 0, so workingDays
      // must also give 0 for such reversed ranges.
      std::int64_t to = from + static_cast<std::int64_t>(next() % 800) - 5;
      std::int64_t walked = 0;
      for (std::int64_t d = from; d <= to; ++d) {
        int w = weekday(d);
        if (w != 0 && w != 6 && !isHoliday(civilFromDays(d), state)) ++walked;
      }
      EXPECT_EQ(workingDays(isoDate(civilFromDays(from)), isoDate(civilFromDays(to)), state), walked)
          << state << " " << isoDate(civilFromDays(from)) << ".." << isoDate(civilFromDays(to));
    }
  }
}

TEST(WorkingDays, WholeCalendarRangeStaysWithinBounds) {
  std::int64_t all = workingDays("0001-01-01", "9999-12-31", "BY");
  std::int64_t days = calendarDays("0001-01-01", "9999-12-31");
  // The lower bound allows up to 12 weekday holidays per year over 9999 years.
  EXPECT_GT(all, days * 5 / 7 - 12 * 9999);
  EXPECT_LT(all, days * 5 / 7 + 1);
}

TEST(Holidays, EveryStateHasTheNationwideDaysAndNoDuplicates) {
  const auto& nationwide = holidayDays(2017, "DE");
  for (const auto& s : kStates) {
    const auto& days = holidayDays(2017, s.code);
    // binary_search needs sorted input, so this also relies on holidayDays returning its days in
    // order; adjacent_find then finds any duplicate.
    for (auto d : nationwide) EXPECT_TRUE(std::binary_search(days.begin(), days.end(), d)) << s.code;
    EXPECT_TRUE(std::adjacent_find(days.begin(), days.end()) == days.end()) << s.code;
  }
  // A missing state falls back to "NW", and codes are upper-cased.
  EXPECT_EQ(normaliseState(std::nullopt), "NW");
  EXPECT_EQ(normaliseState("by"), "BY");
}

}  // namespace
