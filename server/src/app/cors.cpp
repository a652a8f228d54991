/*
 * Answers CORS preflight requests and adds CORS headers to other answers, both only for origins in
 * the list given at construction. preflight produces a complete answer on its own, while decorate
 * only appends headers to an answer already built.
 */
#include "app/cors.hpp"

#include <algorithm>

#include "http/errors.hpp"

namespace quandel::app {

namespace {
constexpr const char* kMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr const char* kHeaders = "Authorization, Content-Type, Accept";
constexpr const char* kExposed = "Content-Disposition, Retry-After";
}  // namespace

Cors::Cors(std::vector<std::string> allowedOrigins) : origins_(std::move(allowedOrigins)) {}

// Only the incoming origin is lowercased; the stored list is expected lowercased already, as
// parseConfig produces it. The match is exact, so a trailing slash or another port fails.
bool Cors::allows(const std::string& origin) const {
  std::string lower = origin;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(origins_.begin(), origins_.end(), lower) != origins_.end();
}

std::optional<http::Response> Cors::preflight(const http::Request& request) const {
  if (request.method != "OPTIONS") return std::nullopt;
  auto origin = request.header("origin");
  // An OPTIONS request without both headers is not a preflight; nullopt lets the caller handle it
  // as an ordinary request.
  if (!origin || !request.header("access-control-request-method")) return std::nullopt;
  if (!allows(*origin)) return http::errors::originNotAllowed();
  http::Response r = http::Response::noContent();
  // The origin is echoed as the client sent it, not lowercased; Max-Age 600 lets a browser reuse
  // the preflight result for ten minutes.
  r.headers = {{"Access-Control-Allow-Origin", *origin},
               {"Access-Control-Allow-Methods", kMethods},
               {"Access-Control-Allow-Headers", kHeaders},
               {"Access-Control-Max-Age", "600"},
               {"Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers"}};
  return r;
}

void Cors::decorate(const http::Request& request, http::Response& response) const {
  auto origin = request.header("origin");
  if (!origin) return;
  // Vary: Origin is added for every request carrying Origin, allowed or not, so a shared cache
  // keeps answers apart per origin; an existing Vary is left untouched.
  if (!response.header("Vary")) response.headers.emplace_back("Vary", "Origin");
  // An answer that already sets Access-Control-Allow-Origin keeps its own value and gets no
  // Expose-Headers.
  if (!allows(*origin) || response.header("Access-Control-Allow-Origin")) return;
  response.headers.emplace_back("Access-Control-Allow-Origin", *origin);
  response.headers.emplace_back("Access-Control-Expose-Headers", kExposed);
}

}  // namespace quandel::app
