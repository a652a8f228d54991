// Reading request bodies with German answers for everything that is missing or malformed.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "http/message.hpp"

namespace quandel::identity {

// Thrown by handlers to answer with a prepared error; the route wrapper turns it into the answer.
class Reject : public std::exception {
 public:
  explicit Reject(http::Response r) : response(std::move(r)) {}
  const char* what() const noexcept override { return "rejected request"; }
  http::Response response;
};

[[noreturn]] void reject(int status, const std::string& code, const std::string& message,
                         const nlohmann::json& details = nullptr);

// The body as a JSON object; an empty body counts as {}.
nlohmann::json bodyObject(const http::Request& req);

// A text field, trimmed; nullopt when absent or null. A non-text value is a 400.
std::optional<std::string> textField(const nlohmann::json& body, const char* key);
std::string requireText(const nlohmann::json& body, const char* key, const std::string& message);
std::optional<bool> boolField(const nlohmann::json& body, const char* key);

}  // namespace quandel::identity

namespace quandel::identity {
// A text field exactly as sent (passwords keep their blanks).
std::optional<std::string> rawText(const nlohmann::json& body, const char* key);
}  // namespace quandel::identity
