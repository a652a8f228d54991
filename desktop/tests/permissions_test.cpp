#include <gtest/gtest.h>

#include "permission_policy.h"
#include "server_address.h"

namespace {

using namespace quandel::desktop;

TEST(PermissionPolicy, GrantsCaptureOnlyToPagesOfThePrivateOrigin) {
  constexpr std::string_view kOrigin = "app://main";
  struct Case {
    PageCapability capability;
    const char* page;
    bool allowed;
  };
  const Case cases[] = {
      {PageCapability::kMicrophone, "app://main/", true},
      {PageCapability::kCamera, "app://main/erfassen?quelle=kamera", true},
      {PageCapability::kDeviceList, "app://main/c/42#unten", true},
      {PageCapability::kNotifications, "app://main", true},
      {PageCapability::kClipboardRead, "app://main/team", true},
      // Nothing the application needs: refused even for its own pages.
      {PageCapability::kScreenCapture, "app://main/", false},
      {PageCapability::kGeolocation, "app://main/erfassen", false},
      {PageCapability::kPointerLock, "app://main/", false},
      {PageCapability::kProtectedMedia, "app://main/", false},
      {PageCapability::kStorageAccess, "app://main/", false},
      {PageCapability::kOther, "app://main/", false},
      // Other pages never get anything, however their address starts.
      {PageCapability::kMicrophone, "app://mainframe/", false},
      {PageCapability::kCamera, "app://main.example/", false},
      {PageCapability::kCamera, "https://example.com/app://main/", false},
      {PageCapability::kMicrophone, "http://localhost:8080/", false},
      {PageCapability::kNotifications, "about:blank", false},
      {PageCapability::kMicrophone, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowsCapability(c.capability, c.page, kOrigin), c.allowed)
        << c.page << " capability " << static_cast<int>(c.capability);
  }
  EXPECT_FALSE(allowsCapability(PageCapability::kMicrophone, "app://main/", ""));
}

TEST(PermissionPolicy, MapsPermissionsApiNames) {
  EXPECT_EQ(capabilityForPermissionName("microphone"), PageCapability::kMicrophone);
  EXPECT_EQ(capabilityForPermissionName("camera"), PageCapability::kCamera);
  EXPECT_EQ(capabilityForPermissionName("geolocation"), PageCapability::kGeolocation);
  EXPECT_EQ(capabilityForPermissionName("notifications"), PageCapability::kNotifications);
  EXPECT_EQ(capabilityForPermissionName("Camera"), std::nullopt);
  EXPECT_EQ(capabilityForPermissionName("persistent-storage"), std::nullopt);
}

TEST(ServerAddress, AcceptsHttpAddressesAndRefusesTheRest) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"http://localhost:8080", "http://localhost:8080"},
      {"https://quandel.example.de/", "https://quandel.example.de"},
      {"http://127.0.0.1:39017//", "http://127.0.0.1:39017"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"https://firma.example/quandel", "https://firma.example/quandel"},
      {"", nullptr},
      {"localhost:8080", nullptr},
      {"ftp://files.example", nullptr},
      {"http://", nullptr},
      {"http://:8080", nullptr},
      {"http://user:secret@host.example", nullptr},
      {"http://host.example; script-src *", nullptr},
      {"http://host.example,https://evil.example", nullptr},
      {"http://host.example\r\nX-Evil: 1", nullptr},
      {"http://host.example/'", nullptr},
      {"javascript:alert(1)", nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parseServerAddress(c.text);
    if (c.expected) {
      EXPECT_EQ(parsed, std::optional<std::string>(c.expected)) << c.text;
    } else {
      EXPECT_EQ(parsed, std::nullopt) << c.text;
    }
  }
}

}  // namespace
