// German date texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/date_math.hpp"

namespace quandel::core {

// "DD.MM.YYYY" from the first ten characters of an ISO date or timestamp; "–" for no value or
// empty text; any other text is answered unchanged.
std::string formatDate(std::optional<std::string_view> iso);

// "Freitag, 16. Oktober"; "–" when the text is no ISO date.
std::string longDate(std::string_view iso);

// "DD.MM.YYYY" of a date.
std::string germanDate(Ymd date);

}  // namespace quandel::core
