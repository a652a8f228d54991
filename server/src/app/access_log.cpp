/*
 * Writes one access-log line per request. logAccess writes the route pattern when the request
 * matched a route; otherwise redactPath splits the path at each slash and replaces every segment
 * that looksLikeToken accepts with ":token" before writing it.
 */
#include "app/access_log.hpp"

#include "util/log.hpp"

namespace quandel::app {

namespace {
bool looksLikeToken(std::string_view segment) {
  // Segments shorter than 20 characters are never redacted, whatever they contain.
  if (segment.size() < 20) return false;
  for (char c : segment) {
    bool tokenChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~' || c == '%' || c == '=';
    if (!tokenChar) return false;
  }
  return true;
}
}  // namespace

std::string redactPath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  // The loop runs while start equals the length so that a trailing slash yields a final empty
  // segment: "/a/" gives "", "a" and "" and is rebuilt as "/a/"; "/invite/" followed by 21 letters
  // becomes "/invite/:token".
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    // With no slash left the length is npos, so substr takes the rest of the path.
    auto segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    out += looksLikeToken(segment) ? std::string(":token") : std::string(segment);
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

void logAccess(const http::AccessEntry& entry) {
  // A matched route logs its pattern, so path parameters (invitation tokens, ids) stay out.
  util::FastLine line("info");
  line.text("msg", "request").text("method", entry.request.method);
  if (entry.routePattern.empty()) {
    line.text("path", redactPath(entry.request.path));
  } else {
    line.text("path", entry.routePattern);
  }
  line.number("status", entry.status)
      .millis("ms", static_cast<double>(entry.duration.count()) / 1000.0)
      .write();
}

}  // namespace quandel::app
