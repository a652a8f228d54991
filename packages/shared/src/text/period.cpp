/*
 * Turns a period word or literal into an inclusive ISO date range with a German label.
 * resolvePeriod trims and lower-cases the text and reads today's date in Germany from `now`. It
 * matches the preset keys with ranges worked out as day numbers, and passes anything else to
 * resolveLiteral. resolveLiteral accepts a year, a year with quarter or month, a date range or a
 * single date. make converts day numbers back to ISO dates for every path, and periodPresets lists
 * the keys with display labels.
 */
#include "text/period.hpp"

#include "text/clock.hpp"
#include "text/date_format.hpp"
#include "text/date_math.hpp"
#include "text/german_names.hpp"
#include "text/utf8.hpp"

namespace quandel::core {
namespace {

constexpr const char* kEnDash = "\u2013";
// These bounds apply to literal input only; preset words use the clock's year without any limit.
constexpr int kMinYear = 1900;
constexpr int kMaxYear = 2200;

Ymd fromDays(std::int64_t d) { return civilFromDays(d); }

Period make(std::int64_t from, std::int64_t to, std::string label) {
  return {isoDate(fromDays(from)), isoDate(fromDays(to)), std::move(label)};
}

// "13.10.–19.10.2026" within one year, "29.12.2025–04.01.2026" across years.
std::string rangeText(std::int64_t from, std::int64_t to) {
  Ymd a = fromDays(from), b = fromDays(to);
  // Within one year the first date keeps only its first six characters, day and month with their
  // dots, so the year is written once.
  if (a.year == b.year) return germanDate(a).substr(0, 6) + kEnDash + germanDate(b);
  return germanDate(a) + kEnDash + germanDate(b);
}

Period monthPeriod(int year, int month) {
  std::int64_t first = daysFromCivil({year, month, 1});
  std::int64_t last = daysFromCivil({year, month, daysInMonth(year, month)});
  // month must be 1 to 12, because it indexes kMonthNames.
  return make(first, last, "im " + std::string(kMonthNames[month - 1]) + " " + std::to_string(year));
}

Period quarterPeriod(int year, int quarter) {
  // Quarter 3 gives months 7 to 9; quarter must be 1 to 4.
  int firstMonth = (quarter - 1) * 3 + 1;
  int lastMonth = firstMonth + 2;
  std::int64_t first = daysFromCivil({year, firstMonth, 1});
  std::int64_t last = daysFromCivil({year, lastMonth, daysInMonth(year, lastMonth)});
  return make(first, last,
              "im " + std::to_string(quarter) + ". Quartal " + std::to_string(year) + " (" +
                  std::string(kMonthNames[firstMonth - 1]) + " bis " +
                  std::string(kMonthNames[lastMonth - 1]) + ")");
}

Period yearPeriod(int year) {
  return make(daysFromCivil({year, 1, 1}), daysFromCivil({year, 12, 31}),
              "im Jahr " + std::to_string(year));
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int toInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// An ISO date with a year from 1900 to 2200 that names a real day.
std::optional<std::int64_t> boundedDate(std::string_view s) {
  auto d = readIsoDate(s);
  if (!d || d->year < kMinYear || d->year > kMaxYear) return std::nullopt;
  return daysFromCivil(*d);
}

std::optional<Period> resolveLiteral(std::string_view t) {
  // Literal shapes are told apart by length: 4 for a year, 7 for "yyyy-mm" or "yyyy-qN", 22 for
  // "date..date", and anything else is tried as a single date.
  if (t.size() == 4 && allDigits(t)) {
    int year = toInt(t);
    if (year < kMinYear || year > kMaxYear) return std::nullopt;
    return yearPeriod(year);
  }
  if (t.size() == 7 && allDigits(t.substr(0, 4)) && t[4] == '-') {
    int year = toInt(t.substr(0, 4));
    if (year < kMinYear || year > kMaxYear) return std::nullopt;
    // The text is already lower-cased, so "2025-Q3" arrives here as "2025-q3". "2025-q5" fails
    // this test and then the digit test below, so it gives no value.
    if (t[5] == 'q' && t[6] >= '1' && t[6] <= '4') return quarterPeriod(year, t[6] - '0');
    if (!allDigits(t.substr(5, 2))) return std::nullopt;
    int month = toInt(t.substr(5, 2));
    if (month < 1 || month > 12) return std::nullopt;
    return monthPeriod(year, month);
  }
  if (t.size() == 22 && t.substr(10, 2) == "..") {
    auto from = boundedDate(t.substr(0, 10));
    auto to = boundedDate(t.substr(12, 10));
    // A reversed range gives no value; equal ends produce a one-day label starting with "am".
    if (!from || !to || *from > *to) return std::nullopt;
    if (*from == *to) return make(*from, *to, "am " + germanDate(fromDays(*from)));
    return make(*from, *to,
                "vom " + germanDate(fromDays(*from)) + " bis " + germanDate(fromDays(*to)));
  }
  if (auto day = boundedDate(t)) return make(*day, *day, "am " + germanDate(fromDays(*day)));
  return std::nullopt;
}

}  // namespace

const std::vector<PeriodPreset>& periodPresets() {
  // Each key is one of the words resolvePeriod compares against. The static vector is built once,
  // on the first call.
  static const std::vector<PeriodPreset> kPresets = {
      {"heute", "Heute"},
      {"gestern", "Gestern"},
      {"diese-woche", "Diese Woche"},
      {"letzte-woche", "Letzte Woche"},
      {"naechste-woche", "N\u00e4chste Woche"},
      {"naechste-30-tage", "N\u00e4chste 30 Tage"},
      {"dieser-monat", "Dieser Monat"},
      {"letzter-monat", "Letzter Monat"},
      {"naechster-monat", "N\u00e4chster Monat"},
      {"dieses-quartal", "Dieses Quartal"},
      {"letztes-quartal", "Letztes Quartal"},
      {"dieses-jahr", "Dieses Jahr"},
      {"letztes-jahr", "Letztes Jahr"},
      {"letzte-12-monate", "Letzte 12 Monate"},
  };
  return kPresets;
}

std::optional<Period> resolvePeriod(std::string_view text, std::string_view now) {
  std::string t = lowerCase(trim(text));
  auto local = berlinLocal(now);
  if (!local) return resolveLiteral(t);  // the preset words need the clock, the literals do not
  // Day numbers keep the week and day offsets below plain additions. For the Monday: on a
  // Wednesday (weekday 3) it steps back (3+6)%7 = 2 days, and on a Sunday it steps back 6.
  const std::int64_t today = local->dayNumber;
  const Ymd d = local->date;
  // Monday of the current week (weekday 0 is Sunday).
  const std::int64_t monday = today - (weekday(today) + 6) % 7;

  if (t == "heute") return make(today, today, "heute (" + germanDate(d) + ")");
  if (t == "gestern") return make(today - 1, today - 1, "gestern (" + germanDate(fromDays(today - 1)) + ")");
  if (t == "diese-woche")
    return make(monday, monday + 6, "in dieser Woche (" + rangeText(monday, monday + 6) + ")");
  if (t == "letzte-woche")
    return make(monday - 7, monday - 1,
                "in der letzten Woche (" + rangeText(monday - 7, monday - 1) + ")");
  if (t == "naechste-woche")
    return make(monday + 7, monday + 13,
                "in der n\u00e4chsten Woche (" + rangeText(monday + 7, monday + 13) + ")");
  // Both ends count, so this covers 31 days: today and the 30 that follow.
  if (t == "naechste-30-tage")
    return make(today, today + 30,
                "in den n\u00e4chsten 30 Tagen (bis " + germanDate(fromDays(today + 30)) + ")");
  if (t == "dieser-monat") return monthPeriod(d.year, d.month);
  if (t == "letzter-monat")
    return d.month == 1 ? monthPeriod(d.year - 1, 12) : monthPeriod(d.year, d.month - 1);
  if (t == "naechster-monat")
    return d.month == 12 ? monthPeriod(d.year + 1, 1) : monthPeriod(d.year, d.month + 1);
  // Month 11 gives (11-1)/3+1 = 4.
  const int quarter = (d.month - 1) / 3 + 1;
  if (t == "dieses-quartal") return quarterPeriod(d.year, quarter);
  if (t == "letztes-quartal")
    return quarter == 1 ? quarterPeriod(d.year - 1, 4) : quarterPeriod(d.year, quarter - 1);
  if (t == "dieses-jahr") return yearPeriod(d.year);
  if (t == "letztes-jahr") return yearPeriod(d.year - 1);
  // today-364 to today inclusive is always 365 days, whatever the length of the year.
  if (t == "letzte-12-monate")
    return make(today - 364, today,
                "in den letzten 12 Monaten (" + germanDate(fromDays(today - 364)) + kEnDash +
                    germanDate(d) + ")");
  // Words that are not presets fall through to the literal shapes.
  return resolveLiteral(t);
}

}  // namespace quandel::core
