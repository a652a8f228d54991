// German money and number texts, identical to Intl.NumberFormat('de-DE', ...) of the browser.
#pragma once

#include <optional>
#include <string>

namespace quandel::core {

// "1.234,50 €" (no-break space before the sign); "–" for no value or not-a-number.
std::string formatEuro(std::optional<double> amount);

// "1.234,5" with at most two decimals; "–" for no value or not-a-number.
std::string formatNumber(std::optional<double> value);

// The shared digit layout: '.' groups thousands, ',' before the fraction, halves rounded away
// from zero on the shortest decimal form of the double (as the browser's formatter does).
std::string formatGermanDecimal(double value, int minFraction, int maxFraction);

}  // namespace quandel::core
