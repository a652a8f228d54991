// Structured log lines: one JSON object per line on stderr. Callers pass only what may be logged;
// tokens, passwords and query strings never belong here.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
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

// One line for a busy path (the access log): built without a JSON tree into a per-thread buffer
// and written with other lines in batches a few times per second. Lines written with logLine()
// flush the batch first, so the order stays as it happened.
class FastLine {
 public:
  explicit FastLine(std::string_view level);
  FastLine& text(std::string_view key, std::string_view value);
  FastLine& number(std::string_view key, long long value);
  // Fixed three decimals (milliseconds with microseconds).
  FastLine& millis(std::string_view key, double value);
  void write();

 private:
  // Appends `,"key":` for the next value.
  void key(std::string_view key);
  // Appends a number formatted with printf's `format`.
  template <typename T>
  FastLine& formatted(std::string_view key, const char* format, T value);
  std::string& line_;
};

// Writes whatever batched lines are waiting (on exit and before a fatal stop).
void flushLog();

// Appends `value` as a JSON string: quotes, backslashes and control characters escaped, broken
// UTF-8 replaced by U+FFFD.
void appendJsonString(std::string& out, std::string_view value);

}  // namespace quandel::util
