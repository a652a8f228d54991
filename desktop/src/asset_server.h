#pragma once
// Answers the browser view's requests on the private origin from the asset table.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_table.h"

namespace quandel::desktop {

struct AssetResponse {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string servedPath;                                    // table path answered, if any
};

struct AssetServerOptions {
  std::string origin;                 // "app://main"
  std::string contentSecurityPolicy;  // empty: no header
};

// The path part of a request URI: origin, query and fragment removed, percent-decoded.
// nullopt for a malformed escape or an encoded NUL.
std::optional<std::string> requestPath(std::string_view uri, std::string_view origin);

// script-src from the table's hashes; connect-src open to any server the user may configure.
std::string buildContentSecurityPolicy(std::span<const std::string_view> scriptHashes,
                                       std::string_view defaultServer);

class AssetServer {
 public:
  using DebugLog = std::function<void(const std::string&)>;

  AssetServer(const AssetTable& table, AssetServerOptions options, DebugLog debugLog = {});

  AssetResponse serve(std::string_view uri) const;

 private:
  const AssetEntry* resolve(const std::string& path) const;
  AssetResponse error(int status, std::string_view text) const;

  const AssetTable& table_;
  AssetServerOptions options_;
  DebugLog debugLog_;
};

}  // namespace quandel::desktop
