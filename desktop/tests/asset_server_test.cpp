#include "asset_server.h"

#include <gtest/gtest.h>

namespace quandel::desktop {
const AssetTable& fixtureAssetTable();
}

namespace {

using namespace quandel::desktop;

// Takes the first header with an exactly matching name, or "" when absent, so a missing header
// fails any non-empty expectation.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [key, value] : r.headers) {
    if (key == name) return value;
  }
  return "";
}

AssetServer makeServer(std::vector<std::string>* log = nullptr) {
  const auto& table = fixtureAssetTable();
  return AssetServer(
      table,
      {"app://main", buildContentSecurityPolicy(table.scriptHashes, "http://localhost:8080")},
      [log](const std::string& line) {
        // Log lines are dropped when no vector is given.
        if (log) log->push_back(line);
      });
}

struct Case {
  const char* uri;
  int status;
  // Empty for error responses.
  const char* served;       // table path answered
  const char* contentType;  // prefix
};

TEST(AssetServer, ResolvesPathsWithFallbacksAndContentTypes) {
  // Extensionless routes fall back to /index.html, while "/hilfe" finds its directory index and
  // "/datenschutz" its .html file. Query and fragment are ignored, and escapes such as %20 are
  // decoded before lookup. Malformed escapes ("%zz", the truncated "%2") and an escaped NUL give
  // 400, not 404.
  const Case cases[] = {
      {"app://main/", 200, "/index.html", "text/html"},
      {"app://main", 200, "/index.html", "text/html"},
      {"", 200, "/index.html", "text/html"},
      {"app://main/einstellungen/darstellung", 200, "/index.html", "text/html"},
      {"app://main/ablage/?ordner=1#oben", 200, "/index.html", "text/html"},
      {"app://main/hilfe", 200, "/hilfe/index.html", "text/html"},
      {"app://main/datenschutz", 200, "/datenschutz.html", "text/html"},
      {"app://main/assets/index-Fx1a2b3c.js?v=2#x", 200, "/assets/index-Fx1a2b3c.js",
       "text/javascript"},
      {"app://main/assets/ocr-worker-Fx4d5e6f.mjs", 200, "/assets/ocr-worker-Fx4d5e6f.mjs",
       "text/javascript"},
      {"app://main/assets/core-Fx0a0b0c.wasm", 200, "/assets/core-Fx0a0b0c.wasm",
       "application/wasm"},
      {"app://main/manifest.webmanifest", 200, "/manifest.webmanifest",
       "application/manifest+json"},
      {"app://main/assets/index-Fx9d8e7f.css", 200, "/assets/index-Fx9d8e7f.css", "text/css"},
      {"app://main/icon.svg", 200, "/icon.svg", "image/svg+xml"},
      {"app://main/icons/icon-192.png", 200, "/icons/icon-192.png", "image/png"},
      {"app://main/assets/inter-Fx7a7b7c.woff2", 200, "/assets/inter-Fx7a7b7c.woff2", "font/woff2"},
      {"app://main/assets/empty-Fx000000.txt", 200, "/assets/empty-Fx000000.txt", "text/plain"},
      {"app://main/assets/%C3%9Cberblick%20Fx.txt", 200, "/assets/Überblick Fx.txt", "text/plain"},
      // A missing module must not come back as the HTML page.
      {"app://main/assets/index-gone.js", 404, "", "text/plain"},
      {"app://main/assets/missing.wasm?x=1", 404, "", "text/plain"},
      {"app://main/assets/%zz.js", 400, "", "text/plain"},
      {"app://main/%00", 400, "", "text/plain"},
      {"app://main/abc%2", 400, "", "text/plain"},
  };
  const AssetServer server = makeServer();
  for (const auto& c : cases) {
    const AssetResponse r = server.serve(c.uri);
    EXPECT_EQ(r.status, c.status) << c.uri;
    EXPECT_EQ(r.servedPath, c.served) << c.uri;
    // Compared by prefix, so parameters such as a charset may follow the type.
    EXPECT_TRUE(r.contentType.starts_with(c.contentType)) << c.uri << " → " << r.contentType;
    // Every response, error responses included, must carry nosniff.
    EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff") << c.uri;
  }
}

TEST(AssetServer, AnswersDecompressedBytesWithOriginAndPolicyHeaders) {
  const AssetServer server = makeServer();
  const AssetResponse r = server.serve("app://main/assets/index-Fx1a2b3c.js");
  // Looking for readable source text checks that table entries come back decompressed.
  EXPECT_NE(r.body.find("export const ready = true;"), std::string::npos);
  EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "app://main");
  const std::string csp = header(r, "Content-Security-Policy");
  // Every script hash of the table must appear in the policy.
  for (auto hash : fixtureAssetTable().scriptHashes) {
    EXPECT_NE(csp.find(std::string(hash)), std::string::npos) << hash;
  }
}

TEST(AssetServer, LogsEachFallbackCandidate) {
  std::vector<std::string> log;
  makeServer(&log).serve("app://main/einstellungen/darstellung");
  // One line per missed candidate, tried in order: the .html file, the directory index, then the
  // root /index.html.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Asset `/einstellungen/darstellung` not found; fallback to "
                     "/einstellungen/darstellung.html",
                     "Asset `/einstellungen/darstellung` not found; fallback to "
                     "/einstellungen/darstellung/index.html",
                     "Asset `/einstellungen/darstellung` not found; fallback to /index.html",
                 }));
}

TEST(AssetServer, PolicyAllowsScriptsByHashAndAnyConfiguredServer) {
  const std::string_view hashes[] = {"'sha256-AAA='", "'sha256-BBB='"};
  // The hashes appear in the given order after 'self', and connect-src lists the configured server
  // before the generic http, https, ws and wss schemes.
  EXPECT_EQ(buildContentSecurityPolicy(hashes, "http://localhost:8080"),
            "script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'wasm-unsafe-eval'; object-src 'none'; "
            "base-uri 'none'; connect-src 'self' http://localhost:8080 http: https: ws: wss:");
}

TEST(RequestPath, StripsOriginQueryFragmentAndDecodes) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app://main/a%20b?x#y", "/a b"},       {"app://main#frag", ""},
      {"/already/a/path", "/already/a/path"}, {"app://main/%2e%2e/x", "/../x"},
      {"app://main/%G0", std::nullopt},       {"app://main/%", std::nullopt},
      {"app://main/%00x", std::nullopt},
  };
  // The origin and any query or fragment are stripped and escapes decoded. Dot segments such as
  // "%2e%2e" survive as "/../x", a path without the origin passes through, and bad or incomplete
  // escapes or NUL give nullopt.
  for (const auto& [uri, expected] : cases)
    EXPECT_EQ(requestPath(uri, "app://main"), expected) << uri;
}

}  // namespace
