/*
 * Converts ISO date text to day numbers and back through the date_math helpers, giving nothing
 * when the text is not a valid date.
 */
#include "filing/iso_date.hpp"

#include "text/date_math.hpp"

namespace quandel::core::filing {

std::optional<long> isoDayNumber(std::string_view iso) {
  auto date = readIsoDate(iso);
  if (!date) return std::nullopt;
  return static_cast<long>(daysFromCivil(*date));
}

bool isIsoDate(std::string_view iso) { return readIsoDate(iso).has_value(); }

std::string isoFromDayNumber(long days) { return isoDate(civilFromDays(days)); }

}  // namespace quandel::core::filing
