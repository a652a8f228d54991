#include "bridge_request.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace quandel::desktop;

TEST(BridgeRequest, AddressCarriesAFreshSecretEveryStart) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string address = newBridgeAddress("app://main");
    ASSERT_TRUE(address.starts_with("app://main/__bridge?")) << address;
    const std::string secret = address.substr(address.find('?') + 1);
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos) << secret;
    seen.insert(address);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(BridgeRequest, OnlyPostsWithThisStartsSecretFromAPageOfThePageOrigin) {
  const std::string address = "app://main/__bridge?00112233445566778899aabbccddeeff";
  struct Case {
    const char* method;
    std::string uri;
    const char* view;
    const char* pageOrigin;
    bool accepted;
  };
  const Case cases[] = {
      {"POST", address, "app://main/login", "app://main", true},
      {"POST", address, "http://localhost:5173/ablage", "http://localhost:5173", true},
      // Another start's secret, none, a shortened or a longer one.
      {"POST", "app://main/__bridge?ffeeddccbbaa99887766554433221100", "app://main/", "app://main",
       false},
      {"POST", "app://main/__bridge", "app://main/", "app://main", false},
      {"POST", address.substr(0, address.size() - 1), "app://main/", "app://main", false},
      {"POST", address + "0", "app://main/", "app://main", false},
      // Not a POST: a navigation or a link to the address does nothing.
      {"GET", address, "app://main/", "app://main", false},
      // The view shows a page of another origin (navigated away, or the other build's origin).
      {"POST", address, "https://example.com/", "app://main", false},
      {"POST", address, "app://main/", "http://localhost:5173", false},
      {"POST", address, "http://localhost:5173/", "app://main", false},
      {"POST", address, "", "app://main", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceptsBridgeRequest(c.method, c.uri, address, c.view, c.pageOrigin), c.accepted)
        << c.method << " " << c.uri << " from " << c.view;
  }
  EXPECT_FALSE(acceptsBridgeRequest("POST", "", "", "app://main/", "app://main"));
}

TEST(BridgeRequest, TellsBridgeRequestsFromAssets) {
  struct Case {
    const char* uri;
    bool bridge;
  };
  const Case cases[] = {
      {"app://main/__bridge?abc", true}, {"app://main/__bridge", true},
      {"app://main/__bridge#x", true},   {"app://main/__bridges", false},
      {"app://main/__bridge/x", false},  {"app://main/assets/__bridge", false},
      {"app://main/index.html", false},  {"app://mainframe/__bridge?abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBridgeRequest(c.uri, "app://main"), c.bridge) << c.uri;
}

}  // namespace
