// Initials of a person's name for avatars.
#pragma once

#include <string>
#include <string_view>

namespace quandel::core {

// First letters of the first two words, upper-cased ("anna maria schmidt" -> "AM").
std::string initials(std::string_view name);

}  // namespace quandel::core
