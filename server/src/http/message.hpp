// Request and response types shared by the HTTP layer and every endpoint module.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quandel::http {

struct Request {
  std::string method;                             // upper case: GET, POST, ...
  std::string target;                             // raw request target, path plus query
  std::string path;                               // percent-decoded path without the query
  std::multimap<std::string, std::string> query;  // repeated keys keep every value
  std::map<std::string, std::string> headers;     // header names in lower case
  std::string body;                               // whole body for non-streamed requests
  std::string remoteIp;
  std::map<std::string, std::string> params;  // path parameters from the route pattern

  std::optional<std::string> header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    if (it == headers.end()) return std::nullopt;
    return it->second;
  }
  // The same without a copy; valid while the request lives.
  std::optional<std::string_view> headerView(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    if (it == headers.end()) return std::nullopt;
    return std::string_view(it->second);
  }
  std::optional<std::string> queryValue(const std::string& key) const {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
  }
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the file at this path is sent as the body (streamed from disk, never read whole).
  std::string filePath;

  void setHeader(const std::string& name, const std::string& value) {
    for (auto& [key, current] : headers) {
      if (equalsIgnoreCase(key, name)) {
        current = value;
        return;
      }
    }
    headers.emplace_back(name, value);
  }
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
  }

  static Response json(int status, const nlohmann::json& value) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    // Text from outside (file names, form fields) may hold broken UTF-8; it must not end the
    // answer.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
  }
  // A JSON body serialised before (kept with cached data).
  static Response serialisedJson(int status, std::string body) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.body = std::move(body);
    return r;
  }
  // The error body every client relies on: {error: {code, message, details}}.
  static Response error(int status, const std::string& code, const std::string& message,
                        const nlohmann::json& details = nullptr) {
    nlohmann::json err = {{"code", code}, {"message", message}};
    if (!details.is_null()) err["details"] = details;
    return json(status, {{"error", err}});
  }
  static Response noContent() {
    Response r;
    r.status = 204;
    return r;
  }
  static Response redirect(int status, const std::string& location) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Location", location);
    return r;
  }

 private:
  static bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  }
};

// Handlers run on the bounded worker pool, so blocking work (database, hashing, files) is fine.
using Handler = std::function<Response(Request&)>;

}  // namespace quandel::http
