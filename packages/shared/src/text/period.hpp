// Period words ("letzter-monat", "2025-q3", "2026-01-01..2026-03-31") resolved to date ranges.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quandel::core {

struct Period {
  std::string from;  // ISO date, inclusive
  std::string to;    // ISO date, inclusive
  std::string label;
};

struct PeriodPreset {
  std::string_view key;
  std::string_view label;
};

const std::vector<PeriodPreset>& periodPresets();

// The period a text names at the moment `now` (ISO timestamp; "today" is the date in Germany),
// or no value.
std::optional<Period> resolvePeriod(std::string_view text, std::string_view now);

}  // namespace quandel::core
