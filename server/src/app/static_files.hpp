// Serves the built web app: files under the web root with their content types and caching, the
// single-page fallback to index.html for app routes, the plain legal pages, and nothing outside
// the root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace quandel::app {

std::string contentTypeFor(std::string_view fileName);
std::string cacheControlFor(std::string_view urlPath);

class StaticSite {
 public:
  explicit StaticSite(std::filesystem::path root);
  http::Response serve(const http::Request& request) const;

 private:
  // The regular file for a URL path, or empty when there is none inside the root.
  std::filesystem::path resolve(std::string_view urlPath) const;
  http::Response fileAnswer(const http::Request& request, const std::filesystem::path& file,
                            std::string_view urlPath) const;

  std::filesystem::path root_;
};

}  // namespace quandel::app
