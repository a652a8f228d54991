/*
 * Turns an ISO timestamp into UTC milliseconds since 1970 and that instant into the date and time
 * on Berlin clocks. parseMoment reads the date, an optional time with seconds and fraction, and
 * subtracts any numeric offset. berlinLocal picks a +1 or +2 hour offset by comparing the instant
 * with that year's last Sundays of March and October at 01:00 UTC. today chains both and formats
 * the local date.
 */
#include "text/clock.hpp"

namespace quandel::core {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kMsPerHour = 3'600'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `pos`; -1 when they are not all there.
int digitsAt(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos + count > s.size()) return -1;
  int v = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!isDigit(s[i])) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

std::int64_t lastSundayAtOneUtc(int year, int month) {
  std::int64_t last = daysFromCivil({year, month, daysInMonth(year, month)});
  // weekday is 0 on Sunday, so subtracting it steps back from the month's last day to its last
  // Sunday; March 2024 ends on Sunday the 31st, so the switch is 2024-03-31 01:00 UTC.
  return (last - weekday(last)) * kMsPerDay + kMsPerHour;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Rounds toward minus infinity so instants before 1970 land on the previous day: floorDiv(-1,
  // 86400000) is -1, where plain division gives 0.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::optional<std::int64_t> parseMoment(std::string_view s) {
  auto date = readIsoDate(s.substr(0, 10));
  if (!date) return std::nullopt;
  std::int64_t ms = daysFromCivil(*date) * kMsPerDay;
  if (s.size() == 10) return ms;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  int hour = digitsAt(s, 11, 2);
  int minute = (s.size() > 13 && s[13] == ':') ? digitsAt(s, 14, 2) : -1;
  if (hour < 0 || hour > 24 || minute < 0 || minute > 59) return std::nullopt;
  std::size_t pos = 16;
  int second = 0, millis = 0;
  if (pos < s.size() && s[pos] == ':') {
    second = digitsAt(s, pos + 1, 2);
    if (second < 0 || second > 59) return std::nullopt;
    pos += 3;
    if (pos < s.size() && s[pos] == '.') {
      std::size_t start = ++pos;
      while (pos < s.size() && isDigit(s[pos])) {
        // Only the first three fraction digits are kept and later ones are skipped; the loop below
        // pads short fractions, so ".5" gives 500 ms and ".12345" gives 123.
        if (pos - start < 3) millis = millis * 10 + (s[pos] - '0');
        ++pos;
      }
      if (pos == start) return std::nullopt;
      for (std::size_t k = pos - start; k < 3; ++k) millis *= 10;
    }
  }
  // 24:00 is accepted only as the exact end of the day, which then adds up to the next midnight.
  if (hour == 24 && (minute != 0 || second != 0 || millis != 0)) return std::nullopt;
  ms += hour * kMsPerHour + minute * 60'000LL + second * 1000LL + millis;
  if (pos == s.size()) return ms;
  if ((s[pos] == 'Z' || s[pos] == 'z') && pos + 1 == s.size()) return ms;
  if (s[pos] != '+' && s[pos] != '-') return std::nullopt;
  int sign = s[pos] == '-' ? -1 : 1;
  int oh = digitsAt(s, pos + 1, 2);
  std::size_t mpos = pos + 3;
  if (mpos < s.size() && s[mpos] == ':') ++mpos;
  int om = digitsAt(s, mpos, 2);
  if (oh < 0 || oh > 23 || om < 0 || om > 59 || mpos + 2 != s.size()) return std::nullopt;
  // The offset is subtracted to reach UTC: "T10:00+02:00" becomes 08:00 UTC.
  return ms - sign * (oh * kMsPerHour + om * 60'000LL);
}

LocalMoment berlinLocal(std::int64_t epochMs) {
  Ymd utcDate = civilFromDays(floorDiv(epochMs, kMsPerDay));
  bool summer = epochMs >= lastSundayAtOneUtc(utcDate.year, 3) &&
                epochMs < lastSundayAtOneUtc(utcDate.year, 10);
  std::int64_t local = epochMs + (summer ? 2 : 1) * kMsPerHour;
  LocalMoment out;
  out.dayNumber = floorDiv(local, kMsPerDay);
  out.date = civilFromDays(out.dayNumber);
  std::int64_t msOfDay = local - out.dayNumber * kMsPerDay;
  out.hour = static_cast<int>(msOfDay / kMsPerHour);
  out.minute = static_cast<int>((msOfDay % kMsPerHour) / 60'000);
  return out;
}

std::optional<LocalMoment> berlinLocal(std::string_view iso) {
  auto ms = parseMoment(iso);
  if (!ms) return std::nullopt;
  return berlinLocal(*ms);
}

std::optional<std::string> today(std::string_view now) {
  auto local = berlinLocal(now);
  if (!local) return std::nullopt;
  return isoDate(local->date);
}

}  // namespace quandel::core
