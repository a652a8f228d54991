// Structured log lines: one JSON object per line on stderr. Callers pass only what may be logged;
// tokens, passwords and query strings never belong here.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace quandel::util {

// Writes `fields` with "time" (UTC, ISO 8601 with milliseconds) and "level" added.
void logLine(std::string_view level, nlohmann::json fields);
inline void logInfo(std::string_view message, nlohmann::json fields = nlohmann::json::object()) {
  fields["msg"] = message;
  logLine("info", std::move(fields));
}
inline void logError(std::string_view message, nlohmann::json fields = nlohmann::json::object()) {
  fields["msg"] = message;
  logLine("error", std::move(fields));
}

}  // namespace quandel::util
