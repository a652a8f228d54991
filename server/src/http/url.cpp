/*
 * Percent-decodes request targets and splits them into path, query pairs and path segments.
 * parseTarget and decodedSegments both go through decode, so a broken escape or a decoded NUL
 * anywhere makes the whole result nullopt, never a partial one; hasFileExtension only inspects the
 * text and decodes nothing.
 */
#include "http/url.hpp"

namespace quandel::http::url {

namespace {
// Value of one hex digit in either case, or -1, which decode treats as a broken escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two more characters: for "%4" at the end, i + 2 equals the size and the
      // text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      c = ' ';
    }
    // Checked after decoding, so both a literal NUL and "%00" are refused.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::optional<Target> parseTarget(std::string_view target) {
  if (target.empty() || target.front() != '/') return std::nullopt;
  auto fragment = target.find('#');
  if (fragment != std::string_view::npos) target = target.substr(0, fragment);
  Target out;
  auto q = target.find('?');
  // rawPath keeps its escapes, so "/a%2Fb" stays distinguishable from "/a/b" for callers that
  // split it with decodedSegments.
  out.rawPath = std::string(target.substr(0, q));
  auto path = decode(out.rawPath, false);
  if (!path) return std::nullopt;
  out.path = std::move(*path);
  if (q == std::string_view::npos) return out;

  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    // "x=1&&y" yields x → "1" and y → "": empty pairs are skipped and a key without '=' gets an
    // empty value.
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    auto key = decode(pair.substr(0, eq), true);
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : decode(pair.substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    out.query.emplace(std::move(*key), std::move(*value));
  }
  return out;
}

std::optional<std::vector<std::string>> decodedSegments(std::string_view rawPath) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= rawPath.size()) {
    auto slash = rawPath.find('/', start);
    auto end = slash == std::string_view::npos ? rawPath.size() : slash;
    // Splitting happens on raw slashes before decoding, so an escaped %2F stays inside its
    // segment; "/a//b/" gives ["a", "b"] and an empty path gives no segments.
    if (end > start) {
      auto segment = decode(rawPath.substr(start, end - start), false);
      if (!segment) return std::nullopt;
      out.push_back(std::move(*segment));
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

bool hasFileExtension(std::string_view path) {
  auto slash = path.rfind('/');
  auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

}  // namespace quandel::http::url
