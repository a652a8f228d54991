/*
 * Turns a request URI on the private origin into a response from the asset table. requestPath
 * strips the origin, query and fragment and percent-decodes the rest; resolve maps the path to an
 * entry with page fallbacks; serve decompresses that entry and adds the headers. Failures become
 * short plain-text answers with status 400, 404 or 500. buildContentSecurityPolicy assembles the
 * policy string that the options may carry.
 */
#include "asset_server.h"

#include "content_types.h"

namespace quandel::desktop {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool hasExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // True only for a dot after the last slash and not directly after it: "/assets/app.js" yes,
  // "/assets/.map" and "/a.b/c" no.
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
}

}  // namespace

std::optional<std::string> requestPath(std::string_view uri, std::string_view origin) {
  if (!origin.empty() && uri.substr(0, origin.size()) == origin) uri.remove_prefix(origin.size());
  // Query and fragment are cut before decoding, so an encoded "%3F" stays in the path as '?'.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  path.reserve(uri.size());
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // A '%' needs two following characters, so "/a%4" fails.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int hi = hexValue(uri[i + 1]);
    const int lo = hexValue(uri[i + 2]);
    // Non-hex digits and the encoded NUL "%00" fail the whole request; "%2F" decodes to '/'.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return path;
}

std::string buildContentSecurityPolicy(std::span<const std::string_view> scriptHashes,
                                       std::string_view defaultServer) {
  std::string csp = "script-src 'self'";
  for (auto hash : scriptHashes) {
    csp += ' ';
    csp += hash;
  }
  csp += " 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; connect-src 'self'";
  if (!defaultServer.empty()) {
    csp += ' ';
    csp += defaultServer;
  }
  // The user may point the app at any server from the account page, so no fixed host list.
  csp += " http: https: ws: wss:";
  return csp;
}

AssetServer::AssetServer(const AssetTable& table, AssetServerOptions options, DebugLog debugLog)
    : table_(table), options_(std::move(options)), debugLog_(std::move(debugLog)) {}

const AssetEntry* AssetServer::resolve(const std::string& requested) const {
  std::string path = requested;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return table_.find("/index.html");
  if (path.front() != '/') path.insert(path.begin(), '/');
  if (const auto* hit = table_.find(path)) return hit;
  // A missing module or style sheet must fail loudly, not come back as the HTML page.
  if (path.starts_with("/assets/") && hasExtension(path)) return nullptr;
  // For "/settings", tries "/settings.html", then "/settings/index.html", then "/index.html",
  // logging before each attempt.
  for (const std::string& candidate :
       {path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (debugLog_) debugLog_("Asset `" + path + "` not found; fallback to " + candidate);
    if (const auto* hit = table_.find(candidate)) return hit;
  }
  return nullptr;
}

// Error answers carry nosniff but no Content-Security-Policy and no servedPath.
AssetResponse AssetServer::error(int status, std::string_view text) const {
  AssetResponse response;
  response.status = status;
  response.body = text;
  response.contentType = "text/plain; charset=utf-8";
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return response;
}

AssetResponse AssetServer::serve(std::string_view uri) const {
  const auto path = requestPath(uri, options_.origin);
  if (!path) return error(400, "Ungültige Adresse.");
  const AssetEntry* entry = resolve(*path);
  if (!entry) return error(404, "Diese Datei gibt es in Quandel nicht.");
  auto bytes = decompress(*entry);
  // A stream that fails to decode, or decodes to a size other than entry.size, is reported as
  // damaged.
  if (!bytes) return error(500, "Die Datei ist beschädigt. Installiere Quandel neu.");

  AssetResponse response;
  response.body = std::move(*bytes);
  response.contentType = contentTypeFor(entry->path);
  response.servedPath = entry->path;
  response.headers.emplace_back("Access-Control-Allow-Origin", options_.origin);
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (!options_.contentSecurityPolicy.empty()) {
    response.headers.emplace_back("Content-Security-Policy", options_.contentSecurityPolicy);
  }
  return response;
}

}  // namespace quandel::desktop
