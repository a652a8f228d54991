#pragma once
// The compiled-in configuration of the host: nothing is read from disk at start.
#include <string>
#include <vector>

#include "asset_table.h"
#include "command_permissions.h"
#include "page_source.h"

namespace quandel::desktop {

struct WindowSpec {
  std::string label;
  std::string content;  // path in the asset table
  std::string title;
  int width = 0, height = 0;        // initial inner size, logical pixels
  int minWidth = 0, minHeight = 0;  // no maximum
  bool centred = true;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focused = true;
  bool fullscreen = false;
  bool maximized = false;
  bool alwaysOnTop = false;
  bool zoomHotkeys = false;
};

struct AppContext {
  std::string productName;
  std::string version;
  std::string identifier;  // names the per-user data directory of the browser view
  std::string scheme;      // private origin "<scheme>://<host>"
  std::string host;
  std::string defaultServerUrl;
  std::vector<WindowSpec> windows;
  CommandPermissions permissions;
  const AssetTable* assets = nullptr;
  // Application icon files in the bundle icon table: the window's icon list, smallest first.
  std::vector<std::string> windowIconPaths;
  std::string contentSecurityPolicy;
  // The pages the window shows: the asset table, or the development server in development builds.
  PageSource pages;

  // The private origin the asset table is served on.
  std::string origin() const { return scheme + "://" + host; }
  // Where the page bridge posts its messages (also from a development server's pages), with the
  // secret of this start.
  std::string bridgeUrl;
  const WindowSpec* window(std::string_view label) const;
};

// The product version, also written into the desktop entry and the release notes of the bundle.
const char* hostVersion();

// Builds the context around the given asset table; a non-empty `developmentUrl` makes the window
// load the local development server instead (throws std::invalid_argument for an address that is
// not one). Cheap, but run on its own thread with a large stack at start-up like everything the
// toolkit later recurses through.
AppContext buildAppContext(const AssetTable& assets, std::string defaultServerUrl,
                           std::string_view developmentUrl = {});

}  // namespace quandel::desktop
