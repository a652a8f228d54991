#pragma once
// The server address the web app uses by default: compiled in, or given for one start through
// the environment (a developer's local server on another port).
#include <optional>
#include <string>
#include <string_view>

namespace quandel::desktop {

// An http or https address with a host, trailing slashes removed; nullopt for anything else,
// including characters that could leave a header value or a policy directive.
std::optional<std::string> parseServerAddress(std::string_view text);

}  // namespace quandel::desktop
