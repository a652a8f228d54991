// Date finding and typed-date reading over arbitrary bytes: never crash, and any answer is a
// real ISO date.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "input/typed.hpp"
#include "text/date_math.hpp"
#include "text/parse_date.hpp"
#include "text/period.hpp"

namespace {

// Passes when no date was found; a found date must read back through readIsoDate, or the run
// aborts.
void requireRealDate(const std::optional<std::string>& date) {
  if (date && !quandel::core::readIsoDate(*date)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A fixed reference instant makes each input give the same answer on every run, so a crashing
  // input can be replayed.
  constexpr std::string_view now = "2026-10-16T10:00:00Z";
  requireRealDate(quandel::core::parseDate(text, now));
  // Typed dates get the same check; the typed month and time readers below only have to return
  // without crashing.
  requireRealDate(quandel::core::input::parseTypedDate(text, now));
  (void)quandel::core::input::parseTypedMonth(text, now);
  (void)quandel::core::input::parseTypedTime(text, now);
  if (auto p = quandel::core::resolvePeriod(text, now)) {
    // Both ends must be readable dates, and from may not come after to; the texts are compared
    // directly, which follows date order for fixed-width YYYY-MM-DD text.
    if (!quandel::core::readIsoDate(p->from) || !quandel::core::readIsoDate(p->to) || p->from > p->to)
      std::abort();
  }
  // Only an abort marks a failure; every input returns 0.
  return 0;
}
