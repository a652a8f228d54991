#include "permission_policy.h"

#include <array>
#include <utility>

#include "page_source.h"

namespace quandel::desktop {

bool allowsCapability(PageCapability capability, std::string_view pageUri,
                      std::string_view origin) {
  if (!isOnOrigin(pageUri, origin)) return false;
  switch (capability) {
    case PageCapability::kCamera:         // scanner and photo capture
    case PageCapability::kMicrophone:     // dictation and voice messages
    case PageCapability::kDeviceList:     // choosing a camera or microphone
    case PageCapability::kNotifications:  // desktop notifications count as granted
    case PageCapability::kClipboardRead:  // pasting attachments and text
      return true;
    case PageCapability::kScreenCapture:
    case PageCapability::kGeolocation:  // a PC's position adds nothing to a capture
    case PageCapability::kPointerLock:
    case PageCapability::kProtectedMedia:
    case PageCapability::kStorageAccess:
    case PageCapability::kMediaPlugins:
    case PageCapability::kOther:
      return false;
  }
  return false;
}

std::optional<PageCapability> capabilityForPermissionName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, PageCapability>, 6> kNames{{
      {"camera", PageCapability::kCamera},
      {"microphone", PageCapability::kMicrophone},
      {"notifications", PageCapability::kNotifications},
      {"clipboard-read", PageCapability::kClipboardRead},
      {"geolocation", PageCapability::kGeolocation},
      {"display-capture", PageCapability::kScreenCapture},
  }};
  for (const auto& [known, capability] : kNames) {
    if (known == name) return capability;
  }
  return std::nullopt;
}

}  // namespace quandel::desktop
