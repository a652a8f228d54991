// Reading money amounts as Germans (and sometimes English papers) write them.
#pragma once

#include <optional>
#include <string_view>

namespace quandel::core {

// "1.234,56 €" -> 1234.56, "1,234.56" -> 1234.56, "1.234" -> 1234; rounded to cents; no value
// when the text holds no readable number.
std::optional<double> parseAmount(std::string_view text);

}  // namespace quandel::core
