/*
 * Maps a file path to a Content-Type by looking up its lower-cased extension in a fixed table,
 * falling back to application/octet-stream.
 */
#include "content_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quandel::desktop {
namespace {

// WebAssembly streaming compilation refuses anything but application/wasm, and module scripts
// need a JavaScript type, so these are sent explicitly rather than sniffed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain; charset=utf-8"},
    {"onnx", "application/octet-stream"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // Only a dot after the last slash starts an extension: 'dir.v2/readme' has none and gets the
  // fallback, as does a path with no dot at all.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // Lower-casing makes 'APP.WASM' match 'wasm'; a trailing dot leaves an empty extension that
  // matches no entry.
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Linear scan over the twenty entries; the first exact match wins.
  for (const auto& [known, type] : kTypes) {
    if (known == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace quandel::desktop
