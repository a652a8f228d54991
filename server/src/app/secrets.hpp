// The server's own keys: generated at first start into the data directory (mode 0600) or taken
// from the environment as base64. Never built in, never logged.
#pragma once

#include <array>
#include <string>

#include "app/config.hpp"

namespace quandel::app {

using Key32 = std::array<unsigned char, 32>;

struct Secrets {
  Key32 tokenKey{};   // signs session tokens (HMAC)
  Key32 secretKey{};  // encrypts secrets stored in the database
};

// QUANDEL_TOKEN_KEY / QUANDEL_SECRET_KEY (base64 of 32 bytes) win; otherwise the files
// `<dataDir>/keys/token.key` and `<dataDir>/keys/secret.key` are read, created on first start.
// Throws std::runtime_error with a German message when a key is unusable.
Secrets loadSecrets(const Config& config, const EnvLookup& env);

}  // namespace quandel::app
