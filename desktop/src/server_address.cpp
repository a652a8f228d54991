/*
 * Validates and normalises server address text. Trailing slashes are dropped, and the scheme must
 * be http or https. The authority must be non-empty, must not start with ':' and must carry no
 * '@'. Every character after the scheme must be alphanumeric or one of a few URL punctuation
 * marks.
 */
#include "server_address.h"

#include <cctype>

namespace quandel::desktop {

std::optional<std::string> parseServerAddress(std::string_view text) {
  std::string address(text);
  while (!address.empty() && address.back() == '/') address.pop_back();
  std::string_view rest = address;
  if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const auto hostEnd = rest.find('/');
  const std::string_view authority = rest.substr(0, hostEnd);
  if (authority.empty() || authority.front() == ':' || authority.find('@') != std::string::npos) {
    return std::nullopt;
  }
  // Only the characters of an ordinary address: no spaces, quotes, ';' or ','.
  for (const unsigned char c : rest) {
    if (!std::isalnum(c) &&
        std::string_view("-._~:/[]%").find(static_cast<char>(c)) == std::string_view::npos) {
      return std::nullopt;
    }
  }
  return address;
}

}  // namespace quandel::desktop
