#include "app/cache_policy.hpp"

#include <array>

namespace quandel::app {
namespace {

// The reads the web app's service worker keeps for offline use. None of them carries a token,
// a second-factor secret or an invitation link.
constexpr std::array<std::string_view, 14> kOfflineReads = {
    "/api/today",
    "/api/cases",
    "/api/documents",
    "/api/forms",
    "/api/actions",
    "/api/actions/library",
    "/api/calendar",
    "/api/conversations",
    "/api/profile",
    "/api/spaces",
    "/api/spaces/overview",
    "/api/members",
    "/api/people/me/settings",
    "/api/auth/2fa",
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
