#include "app/cache_policy.hpp"

#include <string_view>

namespace quandel::app {
namespace {

// The reads the web app's service worker keeps for offline use (one table shared with it). None of
// them carries a token, a second-factor secret or an invitation link.
constexpr std::string_view kOfflineReads[] = {
#include "app/offline_reads.inc"
};

}  // namespace

std::string_view apiCacheControl(std::string_view method, int status, std::string_view path) {
  if (method != "GET" || status != 200) return "no-store";
  for (auto read : kOfflineReads) {
    if (read == path) return "private, no-cache";
  }
  return "no-store";
}

}  // namespace quandel::app
