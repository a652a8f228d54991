#pragma once
// Where the window's pages come from. Release builds serve them from the asset table on the
// private origin; development builds load them from the local development server instead, so
// the web app's own tooling (hot reload, source maps) works inside the host. Only pages of the
// chosen origin get the bridge, the notification shim and the granted capabilities.
#include <optional>
#include <string>
#include <string_view>

namespace quandel::desktop {

struct PageSource {
  std::string origin;    // "<scheme>://<host>[:<port>]", no trailing slash
  std::string startUrl;  // what the window loads first
  bool fromAssetTable = true;
};

// The asset table on `privateOrigin` with `content` as the first page when `developmentUrl` is
// empty; else the development server at `developmentUrl`. That must be a plain http address on
// this machine (localhost, 127.0.0.1 or [::1]): the bridge is handed to whatever it serves.
// nullopt for any other development address.
std::optional<PageSource> choosePageSource(std::string_view privateOrigin, std::string_view content,
                                           std::string_view developmentUrl);

// Whether `uri` is an address on `origin`: the origin itself or followed by a path, query or
// fragment (so "app://main" does not cover "app://mainframe/" or "app://main.example/").
bool isOnOrigin(std::string_view uri, std::string_view origin);

}  // namespace quandel::desktop
