// Percent-decoding and splitting of request targets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::http::url {

// Decodes %XX escapes; `plusIsSpace` for query components. Nullopt for a broken escape or a
// decoded NUL byte, which no path or value of ours may contain.
std::optional<std::string> decode(std::string_view text, bool plusIsSpace);

struct Target {
  std::string rawPath;  // as sent, without the query
  std::string path;     // percent-decoded
  std::multimap<std::string, std::string> query;
};

// Splits an origin-form target ("/a/b?x=1&x=2"). Nullopt when it is not origin-form or an escape is
// broken. Repeated query keys keep every value in order.
std::optional<Target> parseTarget(std::string_view target);

// Path segments of a raw path, each percent-decoded; empty segments are dropped.
std::optional<std::vector<std::string>> decodedSegments(std::string_view rawPath);

// The last path segment contains a dot, so the path names a file rather than an app route.
bool hasFileExtension(std::string_view path);

}  // namespace quandel::http::url
