/*
 * Forwards each formatting and parsing call unchanged to the shared text helpers, so kinds code
 * depends on this namespace alone.
 */
#include "kinds/text_bridge.hpp"

#include "text/amount.hpp"
#include "text/date_format.hpp"
#include "text/number_format.hpp"

namespace quandel::core::kinds::fmt {

std::string euro(double value) { return formatEuro(value); }

std::string number(double value) { return formatNumber(value); }

std::string germanDate(std::string_view iso) { return formatDate(iso); }

std::optional<double> amount(std::string_view text) { return parseAmount(text); }

}  // namespace quandel::core::kinds::fmt
