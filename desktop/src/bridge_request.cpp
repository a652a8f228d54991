/*
 * Builds and checks the bridge address. newBridgeAddress appends a fresh random secret to the
 * origin and bridge path, isBridgeRequest routes any request for that path away from the assets,
 * and acceptsBridgeRequest lets through only a POST that matches the full address.
 */
#include "bridge_request.h"

#include <array>
#include <cstdint>
#include <random>

#include "page_source.h"

namespace quandel::desktop {
namespace {

// Compares without stopping at the first difference, so the time taken tells nothing of the secret.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace

std::string newBridgeAddress(std::string_view origin) {
  std::random_device entropy;  // the kernel's random source
  std::string address = std::string(origin) + std::string(kBridgePath) + "?";
  constexpr char kHex[] = "0123456789abcdef";
  // Four 32-bit draws give 32 hex digits, with the lowest nibble of each word first.
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = entropy();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) address += kHex[bits & 0xF];
  }
  return address;
}

bool isBridgeRequest(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  uri.remove_prefix(origin.size());
  if (!uri.starts_with(kBridgePath)) return false;
  uri.remove_prefix(kBridgePath.size());
  // The path must end here: "/__bridge?x" counts, "/__bridgex" does not.
  return uri.empty() || uri.front() == '?' || uri.front() == '#';
}

bool acceptsBridgeRequest(std::string_view method, std::string_view uri,
                          std::string_view bridgeAddress, std::string_view viewUri,
                          std::string_view pageOrigin) {
  // An empty address refuses everything. The view's current address must also lie on the page
  // origin, as isOnOrigin judges it.
  return method == "POST" && !bridgeAddress.empty() && sameText(uri, bridgeAddress) &&
         isOnOrigin(viewUri, pageOrigin);
}

}  // namespace quandel::desktop
