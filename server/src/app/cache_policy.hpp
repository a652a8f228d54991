#pragma once
// Which caching an /api/ answer allows. Most answers must never be stored anywhere; the reads the
// web app keeps for offline use may be stored privately (the app's service worker does so) but must
// be revalidated before use.
#include <string_view>

namespace quandel::app {

std::string_view apiCacheControl(std::string_view method, int status, std::string_view path);

}  // namespace quandel::app
