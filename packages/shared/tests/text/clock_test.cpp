/*
 * Checks two clock conversions against fixed tables: parseMoment turns ISO texts into milliseconds
 * since 1970-01-01 UTC, or no value when the text is not accepted, and berlinLocal turns a UTC
 * moment into the local date and hour in Berlin. The second table sits on both sides of the
 * summer-time switches.
 */
#include "text/clock.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quandel::core;

TEST(Clock, MomentsWithOffsetsAndFractions) {
  struct Case {
    const char* iso;
    std::optional<std::int64_t> ms;
  };
  // A date alone counts as midnight UTC; digits past the milliseconds are dropped (.123456 gives
  // 1123); "-0030" means 00:30 local is 01:00 UTC, or 3,600,000 ms; 24:00:00 is accepted as the
  // next midnight but 24:00:01 is not.
  const Case cases[] = {
      {"1970-01-01", 0},
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T01:00:00+01:00", 0},
      {"1970-01-01T00:00:00.5Z", 500},
      {"1970-01-01T00:00:01.123456Z", 1123},
      {"1969-12-31T23:59:59.999Z", -1},
      {"1970-01-01T00:30-0030", 3'600'000},
      {"1970-01-01T24:00:00Z", 86'400'000},
      {"1970-01-01T24:00:01Z", std::nullopt},
      {"1970-01-01T25:00Z", std::nullopt},
      {"1970-01-01T10:00:00+2", std::nullopt},
      {"1970-01-01T10", std::nullopt},
      {"1970-02-30T10:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseMoment(c.iso), c.ms) << c.iso;
}

TEST(Clock, BerlinTimeAcrossTheSummerTimeSwitches) {
  struct Case {
    const char* utc;
    const char* localDate;
    int hour;
  };
  // Berlin switches at 01:00 UTC: in March the local hour jumps from 1 to 3, and in October the
  // hour 2 occurs twice, first in summer time and then in winter time.
  const Case cases[] = {
      {"2026-03-29T00:59:59Z", "2026-03-29", 1},  // last second of winter time
      {"2026-03-29T01:00:00Z", "2026-03-29", 3},  // summer time starts
      {"2026-10-25T00:59:59Z", "2026-10-25", 2},
      {"2026-10-25T01:00:00Z", "2026-10-25", 2},  // back to winter time
      {"2025-03-30T01:00:00Z", "2025-03-30", 3},
      {"2024-10-27T00:30:00Z", "2024-10-27", 2},
      {"2026-06-30T22:00:00Z", "2026-07-01", 0},
      {"2026-12-31T23:00:00Z", "2027-01-01", 0},
  };
  for (const auto& c : cases) {
    auto local = berlinLocal(std::string_view(c.utc));
    ASSERT_TRUE(local.has_value()) << c.utc;
    // The local date may be a day after the UTC date: 22:00Z on June 30 is midnight on July 1 in
    // summer time.
    EXPECT_EQ(isoDate(local->date), c.localDate) << c.utc;
    EXPECT_EQ(local->hour, c.hour) << c.utc;
  }
}

}  // namespace
