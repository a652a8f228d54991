#pragma once
// The page bridge's transport: the page posts each message to the bridge address on the private
// origin and reads the reply from the answer. The scheme handler answers it like an asset, so the
// host needs no JavaScript engine of its own to read and answer the bridge's strings.
//
// The address carries a secret drawn at every start and handed only to the top frame's bridge
// script: frames of other origins inside the page cannot learn it (the browser view sends no
// Origin header to the scheme handler to tell them apart).
#include <string>
#include <string_view>

namespace quandel::desktop {

inline constexpr std::string_view kBridgePath = "/__bridge";
// A message larger than this is refused unread (the page's messages are a few KiB).
inline constexpr std::size_t kBridgeMessageLimit = 1 << 20;

// "<origin>/__bridge?<secret>" with a fresh 128-bit secret.
std::string newBridgeAddress(std::string_view origin);

// Whether `uri` is addressed to the bridge (with whatever secret), not to the asset table.
bool isBridgeRequest(std::string_view uri, std::string_view origin);

// Whether a bridge request may reach the commands: a POST to exactly `bridgeAddress`, sent while
// the view shows a page of the page origin.
bool acceptsBridgeRequest(std::string_view method, std::string_view uri,
                          std::string_view bridgeAddress, std::string_view viewUri,
                          std::string_view pageOrigin);

}  // namespace quandel::desktop
