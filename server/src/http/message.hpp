// Request and response types shared by the HTTP layer and every endpoint module.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quandel::http {

struct Request {
  std::string method;  // upper case: GET, POST, ...
  std::string target;  // raw request target, path plus query
  std::string path;    // percent-decoded path without the query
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

  static Response json(int status, const nlohmann::json& value) {
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.body = value.dump();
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
};

// Handlers run on the bounded worker pool, so blocking work (database, hashing, files) is fine.
using Handler = std::function<Response(Request&)>;

}  // namespace quandel::http
