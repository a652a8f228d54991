/*
 * Computes German public holidays per state and counts working days and calendar days between ISO
 * dates. Dates are handled as day numbers from daysFromCivil. holidayDays caches, for each year
 * and state, a sorted and de-duplicated list built by computeHolidays from kHolidayRules, and
 * isHoliday and workingDays search that list. The cache is guarded by a mutex, and entries are
 * never removed. An unknown state code maps to a nationwide index, which gets only the rules with
 * an empty state list.
 */
#include "calendar/holidays.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "calendar/holiday_rules.hpp"

namespace quandel::core::calendar {
namespace {

// One past the last state index (16), used for unknown codes.
constexpr int kNationwide = static_cast<int>(kStates.size());

int stateIndex(std::string_view code) {
  for (std::size_t i = 0; i < kStates.size(); ++i) {
    if (kStates[i].code == code) return static_cast<int>(i);
  }
  return kNationwide;
}

bool ruleCovers(const HolidayRule& rule, int state, int year) {
  if (year < rule.fromYear || year > rule.toYear) return false;
  if (rule.states.empty()) return true;
  if (state == kNationwide) return false;
  std::string_view code = kStates[static_cast<std::size_t>(state)].code;
  // Reads the state list in 3-character strides, a two-letter code plus one space; "BW BY ST" is
  // checked at offsets 0, 3 and 6.
  for (std::size_t pos = 0; pos < rule.states.size(); pos += 3) {
    if (rule.states.substr(pos, 2) == code) return true;
  }
  return false;
}

std::int64_t repentanceDay(int year) {
  std::int64_t nov23 = daysFromCivil({year, 11, 23});
  // Weekday 0 is Sunday and 6 is Saturday, so 3 is Wednesday, and d counts days back to the
  // previous Wednesday. For 2026, Nov 23 is a Monday (1), so d = 5, giving Nov 18. A Wednesday Nov
  // 23 steps back a full week.
  int d = (weekday(nov23) + 7 - 3) % 7;
  return nov23 - (d == 0 ? 7 : d);
}

std::vector<std::int64_t> computeHolidays(int year, int state) {
  std::vector<std::int64_t> days;
  const std::int64_t easter = daysFromCivil(easterSunday(year));
  for (const auto& rule : kHolidayRules) {
    if (!ruleCovers(rule, state, year)) continue;
    switch (rule.anchor) {
      case Anchor::Fixed:
        days.push_back(daysFromCivil({year, rule.month, rule.day}));
        break;
      case Anchor::Easter:
        days.push_back(easter + rule.day);
        break;
      case Anchor::Repentance:
        days.push_back(repentanceDay(year));
        break;
    }
  }
  // Rules can land on the same day; in 2017, Brandenburg gets Oct 31 from both its own rule and
  // the nationwide one. Sorting also makes binary_search in isHoliday valid.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Weekdays Monday to Friday in [a, b].
std::int64_t weekdaysBetween(std::int64_t a, std::int64_t b) {
  // Whole weeks add 5 each and the remaining days are checked one by one; 10 days give 5 plus a
  // check of the last 3. Requires a <= b.
  std::int64_t n = b - a + 1;
  std::int64_t count = (n / 7) * 5;
  for (std::int64_t d = a + (n / 7) * 7; d <= b; ++d) {
    int w = weekday(d);
    if (w != 0 && w != 6) ++count;
  }
  return count;
}

}  // namespace

// Gregorian Easter calculation; the month comes out as 3 or 4. For 2026: h = 12, l = 2, m = 0,
// giving month 128 / 31 = 4 and day 128 % 31 + 1 = 5, which is April 5.
Ymd easterSunday(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int month = (h + l - 7 * m + 114) / 31;
  int day = (h + l - 7 * m + 114) % 31 + 1;
  return {year, month, day};
}

std::string normaliseState(std::optional<std::string_view> state) {
  // Upper-cases but does not validate, so "xx" stays as "XX" and later counts as nationwide.
  if (!state || state->empty()) return "NW";
  return upperAscii(*state);
}

const std::vector<std::int64_t>& holidayDays(int year, std::string_view state) {
  static std::mutex mutex;
  static std::map<std::int64_t, std::unique_ptr<const std::vector<std::int64_t>>> cache;
  int index = stateIndex(upperAscii(state));
  // Index 0 to 16 fits below 32, so each year and state pair has its own key; 2026 in BY (index 1)
  // gives 64833.
  std::int64_t key = static_cast<std::int64_t>(year) * 32 + index;
  std::lock_guard lock(mutex);
  auto& slot = cache[key];
  // The vector lives behind a unique_ptr that is never reset, so the returned reference stays
  // valid after the lock is released.
  if (!slot) slot = std::make_unique<const std::vector<std::int64_t>>(computeHolidays(year, index));
  return *slot;
}

std::optional<std::vector<std::string>> holidays(std::int64_t year, std::string_view state) {
  // Checked before the narrowing cast to int.
  if (year < 1 || year > 9999) return std::nullopt;
  std::vector<std::string> out;
  for (std::int64_t d : holidayDays(static_cast<int>(year), state)) out.push_back(isoDate(civilFromDays(d)));
  return out;
}

bool isHoliday(Ymd date, std::string_view state) {
  const auto& days = holidayDays(date.year, state);
  return std::binary_search(days.begin(), days.end(), daysFromCivil(date));
}

std::int64_t workingDays(std::string_view from, std::string_view to, std::string_view state) {
  auto a = readIsoDate(from);
  auto b = readIsoDate(to);
  if (!a || !b) return 0;
  std::int64_t start = daysFromCivil(*a), end = daysFromCivil(*b);
  if (end < start) return 0;
  // Starts from all Monday-to-Friday days, then subtracts each holiday that falls on one of them
  // inside the range. Example for NW, 2026-12-24 to 2026-12-28: 3 weekdays, and Dec 25 is a Friday
  // holiday, so the answer is 2.
  std::int64_t count = weekdaysBetween(start, end);
  // Covers every year the range touches, so holidays across a year boundary are found.
  for (int year = a->year; year <= b->year; ++year) {
    for (std::int64_t d : holidayDays(year, state)) {
      int w = weekday(d);
      if (d >= start && d <= end && w != 0 && w != 6) --count;
    }
  }
  return count;
}

std::int64_t calendarDays(std::string_view from, std::string_view to) {
  auto a = readIsoDate(from);
  auto b = readIsoDate(to);
  if (!a || !b) return 0;
  // Both ends count, so the same day gives 1; a reversed range gives 0.
  std::int64_t n = daysFromCivil(*b) - daysFromCivil(*a) + 1;
  return n > 0 ? n : 0;
}

std::string stateName(std::string_view code) {
  std::string upper = upperAscii(code);
  for (const auto& s : kStates) {
    if (s.code == upper) return std::string(s.name);
  }
  return std::string(code);
}

std::string workingDaysText(std::int64_t n, std::optional<std::string_view> serverState) {
  // Singular only for exactly 1; 0 gives "Arbeitstage".
  std::string out = std::to_string(n) + (n == 1 ? " Arbeitstag" : " Arbeitstage");
  if (serverState && !serverState->empty()) return out + " (Feiertage " + stateName(*serverState) + ")";
  return out + " (Feiertage gepr\u00fcft)";
}

std::string calendarDaysText(std::int64_t n) {
  return std::to_string(n) + (n == 1 ? " Kalendertag" : " Kalendertage");
}

}  // namespace quandel::core::calendar
