// The reference moment passed in by callers (an ISO timestamp) and the local time in Germany,
// computed with the EU summer-time rule so that every build agrees without a time-zone database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/date_math.hpp"

namespace quandel::core {

// Milliseconds since 1970 for "YYYY-MM-DD" (midnight UTC) or "YYYY-MM-DDTHH:MM[:SS[.fff]]" with
// an optional "Z" or "+HH:MM" offset (no offset counts as UTC).
std::optional<std::int64_t> parseMoment(std::string_view iso);

// Local date and time in Europe/Berlin: summer time from the last Sunday of March 01:00 UTC to the
// last Sunday of October 01:00 UTC.
struct LocalMoment {
  Ymd date;
  std::int64_t dayNumber = 0;  // days since 1970-01-01
  int hour = 0;
  int minute = 0;
};
LocalMoment berlinLocal(std::int64_t epochMs);
std::optional<LocalMoment> berlinLocal(std::string_view iso);

// Today's date in Germany at the moment `now`, or no value when `now` is unreadable.
std::optional<std::string> today(std::string_view now);

}  // namespace quandel::core
