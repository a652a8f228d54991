#pragma once
// The host's start-up sequence, independent of the toolkit behind the platform layer.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app_context.h"
#include "command_router.h"
#include "platform/platform.h"

namespace quandel::desktop {

inline constexpr int kStartupFailureStatus = 101;

struct StartupOptions {
  std::string defaultServerUrl;
  std::string developmentUrl;    // development builds: the local development server
  bool windowsPlatform = false;  // fills the notification shim's platform flag
  std::ostream* errors = nullptr;
  std::function<void(const std::string&)> debugLog;
  std::vector<UserScript> extraScripts;             // after the bridge and the shim
  std::function<void(AppContext&)> adjustContext;   // before anything uses the context
  std::function<void(CommandRouter&)> addCommands;  // extra commands (test hooks)
  std::function<void(double)> onPageLoaded;
  const AssetTable* bundleIcons = nullptr;  // the application icon files
  bool mockCaptureDevices = false;
};

// Fills the bridge and shim templates.
std::string bridgeScript(const AppContext& context);
std::string notificationShimScript(bool windowsPlatform);

// Script that hands a payload to a page callback registered through the bridge.
std::string deliverScript(std::uint32_t callbackId, const nlohmann::json& payload);

// Focus-on-activation: un-minimise, show and focus the main window; results are ignored.
void focusMainWindow(Platform& platform);

// Runs the host to the end and answers the process exit status. On failure the start-up message
// goes to `errors` and is appended to the log file in the data directory.
int runDesktopHost(Platform& platform, const AssetTable& assets, const StartupOptions& options);

}  // namespace quandel::desktop
