#pragma once
// What the page may use of the machine beyond the bridge commands: camera and microphone for
// capture and dictation, the device list for choosing them, the clipboard for copy and paste.
// Everything else a page can ask the browser view for is refused, and every request from a page
// outside the private origin is refused.
#include <optional>
#include <string_view>

namespace quandel::desktop {

enum class PageCapability {
  kCamera,
  kMicrophone,
  kScreenCapture,
  kDeviceList,
  kNotifications,
  kClipboardRead,
  kGeolocation,
  kPointerLock,
  kProtectedMedia,
  kStorageAccess,
  kMediaPlugins,
  kOther,
};

// Whether a page at `pageUri` gets `capability` (decided without asking the user).
bool allowsCapability(PageCapability capability, std::string_view pageUri, std::string_view origin);

// The capability behind a name of the page's Permissions API ("camera", "microphone", ...);
// nullopt for names the host leaves to the browser view.
std::optional<PageCapability> capabilityForPermissionName(std::string_view name);

}  // namespace quandel::desktop
