/*
 * Reads JSON request bodies into trimmed or raw fields, turning every malformed input into a
 * thrown Reject with a German message via reject.
 */
#include "identity/input.hpp"

namespace quandel::identity {

void reject(int status, const std::string& code, const std::string& message,
            const nlohmann::json& details) {
  throw Reject(http::Response::error(status, code, message, details));
}

nlohmann::json bodyObject(const http::Request& req) {
  if (req.body.empty()) return nlohmann::json::object();
  // Parsing without exceptions gives a discarded value on bad JSON; arrays and scalars are refused
  // as well.
  auto body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    reject(400, "invalid_json", "Die Anfrage ist kein gültiges JSON-Objekt.");
  }
  return body;
}

static std::string trim(const std::string& s) {
  // Only spaces, tabs, CR and LF are trimmed; an all-blank value becomes empty.
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::optional<std::string> textField(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  // JSON null counts as absent, exactly like a missing key.
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    reject(400, "invalid_field", std::string("Das Feld „") + key + "“ muss Text sein.",
           {{"field", key}});
  }
  return trim(it->get<std::string>());
}

std::string requireText(const nlohmann::json& body, const char* key, const std::string& message) {
  auto v = textField(body, key);
  // A wrong type is already a 400 from textField; missing or blank text is a 422 here.
  if (!v || v->empty()) reject(422, "invalid_field", message, {{"field", key}});
  return *v;
}

std::optional<bool> boolField(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  // No coercion: "true" as text or 1 as a number is a 400.
  if (!it->is_boolean()) {
    reject(400, "invalid_field", std::string("Das Feld „") + key + "“ muss wahr oder falsch sein.",
           {{"field", key}});
  }
  return it->get<bool>();
}

}  // namespace quandel::identity

namespace quandel::identity {
std::optional<std::string> rawText(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    reject(400, "invalid_field", std::string("Das Feld „") + key + "“ muss Text sein.",
           {{"field", key}});
  }
  // Unlike textField, the value is returned untrimmed.
  return it->get<std::string>();
}
}  // namespace quandel::identity
