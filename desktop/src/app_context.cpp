#include "app_context.h"

#include <stdexcept>

#include "asset_server.h"
#include "bridge_request.h"

namespace quandel::desktop {

// Linear search that returns the first window with the label, or nullptr when none matches.
const WindowSpec* AppContext::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

const char* hostVersion() { return QUANDEL_DESKTOP_VERSION; }

AppContext buildAppContext(const AssetTable& assets, std::string defaultServerUrl,
                           std::string_view developmentUrl) {
  while (!defaultServerUrl.empty() && defaultServerUrl.back() == '/') defaultServerUrl.pop_back();
  AppContext context;
  context.productName = "Quandel";
  context.version = hostVersion();
  context.identifier = QUANDEL_APP_ID;
  context.scheme = "app";
  context.host = "main";
  context.defaultServerUrl = defaultServerUrl;
  WindowSpec main;
  main.label = "main";
  main.content = "/index.html";
  main.title = "Quandel";
  main.width = 1360;
  main.height = 860;
  main.minWidth = 960;
  main.minHeight = 640;
  context.windows.push_back(main);
  context.permissions = CommandPermissions::standard();
  context.assets = &assets;
  context.windowIconPaths = {"/32x32.png", "/128x128.png", "/128x128@2x.png"};
  context.contentSecurityPolicy = buildContentSecurityPolicy(assets.scriptHashes, defaultServerUrl);
  // scheme and host must already be set here, because origin() is built from them for both the
  // page source and the bridge address.
  auto pages = choosePageSource(context.origin(), main.content, developmentUrl);
  if (!pages) {
    throw std::invalid_argument("Die Entwicklungsadresse " + std::string(developmentUrl) +
                                " ist keine http-Adresse auf diesem Rechner.");
  }
  context.pages = std::move(*pages);
  context.bridgeUrl = newBridgeAddress(context.origin());
  return context;
}

}  // namespace quandel::desktop
