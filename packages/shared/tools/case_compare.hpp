// Running one line of a case table: {"fn": name, "args": [...], "expect": value}.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::cases {

// Equal as JSON values: same structure, strings and booleans equal, numbers equal as doubles
// (so 2 and 2.0 are the same number; -0 equals 0).
bool sameJson(const nlohmann::json& a, const nlohmann::json& b);

// Runs one line; no value when it passed, else the failure text.
std::optional<std::string> runCaseLine(std::string_view line);

}  // namespace quandel::cases
