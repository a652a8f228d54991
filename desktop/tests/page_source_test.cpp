#include "page_source.h"

#include <gtest/gtest.h>

#include "permission_policy.h"

namespace {

using namespace quandel::desktop;

constexpr std::string_view kPrivate = "app://main";

TEST(PageSource, ReleaseServesTheTableDevelopmentTheLocalServer) {
  struct Case {
    const char* developmentUrl;
    const char* origin;  // nullptr: refused
    const char* start;
    bool fromTable;
  };
  const Case cases[] = {
      {"", "app://main", "app://main/index.html", true},
      {"http://localhost:5173/", "http://localhost:5173", "http://localhost:5173/", false},
      {"http://localhost:5173", "http://localhost:5173", "http://localhost:5173/", false},
      {"http://127.0.0.1:5173/ablage?x=1", "http://127.0.0.1:5173",
       "http://127.0.0.1:5173/ablage?x=1", false},
      {"http://[::1]:5173/", "http://[::1]:5173", "http://[::1]:5173/", false},
      {"http://localhost/", "http://localhost", "http://localhost/", false},
      // The bridge goes to whatever the address serves: nothing off this machine, no tricks.
      {"https://localhost:5173/", nullptr, "", false},
      {"http://example.com:5173/", nullptr, "", false},
      {"http://localhost.example.com/", nullptr, "", false},
      {"http://localhost:5173@example.com/", nullptr, "", false},
      {"http://localhost:/", nullptr, "", false},
      {"http://localhost:0/", nullptr, "", false},
      {"http://localhost:65536/", nullptr, "", false},
      {"http://localhost:51x3/", nullptr, "", false},
      {"app://main/", nullptr, "", false},
      {"localhost:5173", nullptr, "", false},
  };
  for (const auto& c : cases) {
    const auto source = choosePageSource(kPrivate, "/index.html", c.developmentUrl);
    if (!c.origin) {
      EXPECT_FALSE(source) << c.developmentUrl;
      continue;
    }
    ASSERT_TRUE(source) << c.developmentUrl;
    EXPECT_EQ(source->origin, c.origin) << c.developmentUrl;
    EXPECT_EQ(source->startUrl, c.start) << c.developmentUrl;
    EXPECT_EQ(source->fromAssetTable, c.fromTable) << c.developmentUrl;
  }
}

// The bridge, the shim's permissions and the capabilities follow the page source's origin: a
// release host refuses the development server's pages and a development host the table's.
TEST(PageSource, OnlyPagesOfTheChosenOriginGetTheHost) {
  const auto release = *choosePageSource(kPrivate, "/index.html", "");
  const auto development = *choosePageSource(kPrivate, "/index.html", "http://localhost:5173/");
  struct Case {
    const char* page;
    bool release, development;
  };
  const Case cases[] = {
      {"app://main/", true, false},
      {"app://main/einstellungen#konto", true, false},
      {"app://main", true, false},
      {"http://localhost:5173/", false, true},
      {"http://localhost:5173/erfassen?quelle=kamera", false, true},
      {"http://localhost:5173", false, true},
      {"app://mainframe/", false, false},
      {"http://localhost:51730/", false, false},
      {"http://localhost:5173.example.com/", false, false},
      {"http://localhost:8080/", false, false},
      {"https://localhost:5173/", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isOnOrigin(c.page, release.origin), c.release) << c.page;
    EXPECT_EQ(isOnOrigin(c.page, development.origin), c.development) << c.page;
    EXPECT_EQ(allowsCapability(PageCapability::kMicrophone, c.page, development.origin),
              c.development)
        << c.page;
  }
}

}  // namespace
