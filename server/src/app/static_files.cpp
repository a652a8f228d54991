/*
 * Maps request paths onto files under a web root and builds file answers. serve chooses the file
 * (a legal page, an existing file, or index.html as the single-page fallback), resolve accepts
 * only regular files whose canonical path stays inside the root, and fileAnswer sets content type,
 * caching and an ETag from size and modification time. No file content is read here; the answer
 * carries the file's path, which the connection opens when it writes.
 */
#include "app/static_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "http/errors.hpp"
#include "http/url.hpp"

namespace quandel::app {

namespace fs = std::filesystem;

namespace {
// Looked up by the lowercased last extension of the file name; anything not listed is answered as
// application/octet-stream.
constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".txt", "text/plain; charset=utf-8"},
    {".xml", "application/xml"},
    {".pdf", "application/pdf"},
};

// Paths under this prefix are answered with their file or a 404, never with index.html.
constexpr std::string_view kLegalPrefix = "/rechtliches/";

// Also right for text shorter than the prefix, since substr then gives the whole text, which
// cannot equal the longer prefix.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Refuses what could leave the root or reach hidden files: "..", ".", dot-files, backslashes.
bool safeUrlPath(std::string_view path) {
  // Each segment between slashes is checked: one starting with a dot fails, which covers ".", ".."
  // and hidden names such as "/.env". Empty segments from "//" or a trailing slash pass.
  if (path.empty() || path.front() != '/') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    // With no slash left, npos as the count takes the rest of the path as the last segment.
    auto segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!segment.empty() && segment.front() == '.') return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

std::string contentTypeFor(std::string_view fileName) {
  // Only the last dot counts: "app.min.js" is JavaScript, "FONT.WOFF2" matches after lowercasing,
  // and a name without a dot is octet-stream.
  auto dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(fileName.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : kTypes) {
      if (ext == suffix) return std::string(type);
    }
  }
  return "application/octet-stream";
}

// Everything outside /assets/, index.html included, gets no-cache, so a browser revalidates with
// the ETag before each use.
std::string cacheControlFor(std::string_view urlPath) {
  // Files under /assets/ carry a content hash in their name, so they never change.
  if (startsWith(urlPath, "/assets/")) return "public, max-age=31536000, immutable";
  return "no-cache";
}

// The root is made absolute and canonical where it exists (weakly_canonical tolerates a missing
// tail); if that fails, the path is kept as given.
StaticSite::StaticSite(fs::path root) {
  std::error_code ec;
  root_ = fs::weakly_canonical(fs::absolute(root, ec), ec);
  if (ec) root_ = std::move(root);
}

fs::path StaticSite::resolve(std::string_view urlPath) const {
  if (!safeUrlPath(urlPath)) return {};
  std::error_code ec;
  // canonical resolves symlinks and fails for a missing file, so a path that does not exist comes
  // back empty.
  fs::path candidate = fs::canonical(root_ / fs::path(urlPath.substr(1)), ec);
  if (ec) return {};
  // Symlinks may point anywhere; only targets inside the root count.
  auto rel = candidate.lexically_relative(root_);
  // lexically_relative gives an empty path or one starting with ".." for a target outside the
  // root; the root itself gives ".", which the regular-file test then refuses.
  if (rel.empty() || *rel.begin() == "..") return {};
  if (!fs::is_regular_file(candidate, ec)) return {};
  return candidate;
}

http::Response StaticSite::fileAnswer(const http::Request& request, const fs::path& file,
                                      std::string_view urlPath) const {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return http::errors::notFound();
  char etagText[80];
  // The ETag is the quoted size, seconds and milliseconds of the modification time: a 1000-byte
  // file modified at 42.5 s gives "1000-42.500".
  std::snprintf(etagText, sizeof etagText, "\"%lld-%lld.%03ld\"",
                static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec / 1000000));
  const std::string etag = etagText;
  http::Response r;
  r.headers = {{"Content-Type", contentTypeFor(file.filename().string())},
               {"Cache-Control", cacheControlFor(urlPath)},
               {"ETag", etag}};
  // Only HTML answers get the referrer and framing headers.
  if (contentTypeFor(file.filename().string()).rfind("text/html", 0) == 0) {
    r.headers.emplace_back("Referrer-Policy", "strict-origin-when-cross-origin");
    r.headers.emplace_back("X-Frame-Options", "SAMEORIGIN");
  }
  // Only an exact match of the whole If-None-Match text gives 304; a list of tags or a weak W/ tag
  // gets the full file.
  if (auto match = request.header("if-none-match"); match && *match == etag) {
    r.status = 304;
    return r;
  }
  // The connection opens this path when it writes, and answers 404 if the file is gone by then.
  r.filePath = file.string();
  return r;
}

http::Response StaticSite::serve(const http::Request& request) const {
  const std::string& path = request.path;
  if (startsWith(path, kLegalPrefix)) {
    // The legal pages are plain files; the app shell never stands in for them.
    std::string file = path;
    // "/rechtliches/impressum" is looked up as "/rechtliches/impressum.html", and that extended
    // path also picks the caching.
    if (!http::url::hasFileExtension(path)) file += ".html";
    auto found = resolve(file);
    return found.empty() ? http::errors::notFound() : fileAnswer(request, found, file);
  }
  // "/" skips the lookup and goes straight to index.html.
  if (path != "/") {
    if (auto found = resolve(path); !found.empty()) return fileAnswer(request, found, path);
    // A missing path with a file extension is a 404 rather than the app page, so a missing script
    // or image never comes back as HTML; extensionless paths are app routes and get index.html.
    if (http::url::hasFileExtension(path)) return http::errors::notFound();
  }
  auto index = resolve("/index.html");
  if (index.empty()) return http::errors::notFound();
  return fileAnswer(request, index, "/index.html");
}

}  // namespace quandel::app
