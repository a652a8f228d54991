#include "app/cache_policy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CacheCase {
  std::string method;
  int status;
  std::string path;
  std::string expected;
};

TEST(ApiCacheControl, OnlySuccessfulOfflineReadsMayBeStoredPrivately) {
  const CacheCase cases[] = {
      {"GET", 200, "/api/profile", "private, no-cache"},
      {"GET", 200, "/api/spaces/overview", "private, no-cache"},
      {"GET", 200, "/api/auth/2fa", "private, no-cache"},
      // Tokens, invitation links and the signed-in identity are never stored.
      {"GET", 200, "/api/auth/me", "no-store"},
      {"GET", 200, "/api/invites", "no-store"},
      {"POST", 200, "/api/auth/login", "no-store"},
      {"POST", 200, "/api/profile", "no-store"},
      // Errors are not kept even for cacheable paths; a prefix is not the path.
      {"GET", 401, "/api/profile", "no-store"},
      {"GET", 304, "/api/profile", "no-store"},
      {"GET", 200, "/api/profile/avatar", "no-store"},
      {"GET", 200, "/api/spaces/", "no-store"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quandel::app::apiCacheControl(c.method, c.status, c.path), c.expected)
        << c.method << ' ' << c.status << ' ' << c.path;
  }
}

}  // namespace
