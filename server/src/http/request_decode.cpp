/*
 * Copies a parsed request head into Request and extracts the bare media type from a Content-Type
 * value.
 */
#include "http/request_decode.hpp"

#include <cctype>

#include "http/url.hpp"

namespace quandel::http {

bool decodeRequestHead(const boost::beast::http::fields& fields, std::string_view method,
                       std::string_view target, Request& out) {
  auto parsed = url::parseTarget(target);
  // Failing here returns before out is written, so a rejected target leaves the request untouched.
  if (!parsed) return false;
  out.method = std::string(method);
  out.target = std::string(target);
  out.path = std::move(parsed->path);
  out.query = std::move(parsed->query);
  out.headers.clear();
  for (const auto& field : fields) {
    std::string name(field.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [it, inserted] = out.headers.emplace(name, std::string(field.value()));
    // Two accept headers with values a and b end up as one entry "a, b".
    if (!inserted) it->second += ", " + std::string(field.value());
  }
  return true;
}

std::string mediaType(std::string_view contentType) {
  auto semi = contentType.find(';');
  // "Text/HTML ; charset=utf-8" becomes "text/html".
  auto type = contentType.substr(0, semi);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  std::string out(type);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace quandel::http
