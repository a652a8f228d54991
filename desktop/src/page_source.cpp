/*
 * Decides where the window's pages load from and whether an address lies on an origin.
 * choosePageSource picks the asset table on the private origin when no development URL is given.
 * Otherwise it accepts only an http URL whose authority passes isLoopbackAuthority. isOnOrigin
 * then matches page URIs against the chosen origin.
 */
#include "page_source.h"

#include <array>
#include <cctype>

namespace quandel::desktop {
namespace {

constexpr std::array<std::string_view, 3> kLoopbackHosts{"localhost", "127.0.0.1", "[::1]"};

// "<host>[:<port>]" with a loopback host and, if given, a port of 1 to 65535.
bool isLoopbackAuthority(std::string_view authority) {
  for (const std::string_view host : kLoopbackHosts) {
    // This is a prefix match, so the rest must be empty or a port. "localhost.example" fails
    // because '.' is not ':'.
    if (!authority.starts_with(host)) continue;
    std::string_view port = authority.substr(host.size());
    if (port.empty()) return true;
    if (port.front() != ':') return false;
    port.remove_prefix(1);
    // At most five digits, so value cannot overflow before the range check; "localhost:0" and
    // "localhost:70000" both fail.
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (const char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value >= 1 && value <= 65535;
  }
  return false;
}

}  // namespace

std::optional<PageSource> choosePageSource(std::string_view privateOrigin, std::string_view content,
                                           std::string_view developmentUrl) {
  if (developmentUrl.empty()) {
    // The start URL is the content appended directly to the origin, with no separator added.
    return PageSource{std::string(privateOrigin), std::string(privateOrigin) + std::string(content),
                      true};
  }
  constexpr std::string_view kScheme = "http://";
  if (!developmentUrl.starts_with(kScheme)) return std::nullopt;
  const std::string_view rest = developmentUrl.substr(kScheme.size());
  const auto pathStart = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, pathStart);
  if (!isLoopbackAuthority(authority)) return std::nullopt;
  std::string origin = std::string(kScheme) + std::string(authority);
  std::string start =
      pathStart == std::string_view::npos ? origin + "/" : std::string(developmentUrl);
  return PageSource{std::move(origin), std::move(start), false};
}

bool isOnOrigin(std::string_view uri, std::string_view origin) {
  // An empty origin matches no address.
  if (origin.empty() || !uri.starts_with(origin)) return false;
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace quandel::desktop
