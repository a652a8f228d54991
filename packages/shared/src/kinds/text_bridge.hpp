// The German amount and date helpers the fact and query texts rely on, behind one seam.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quandel::core::kinds::fmt {

std::string euro(double value);                // "1.234,50 €"
std::string number(double value);              // "1.234,5" (at most two decimals)
std::string germanDate(std::string_view iso);  // "2026-10-16" -> "16.10.2026", other text unchanged
std::optional<double> amount(std::string_view text);

}  // namespace quandel::core::kinds::fmt
