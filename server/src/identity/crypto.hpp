// Small cryptographic helpers of the identity module, all on libsodium (and OpenSSL for SHA-1,
// which TOTP needs and libsodium lacks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::identity {

void ensureSodium();

std::string randomBytes(std::size_t n);
// A URL-safe random text carrying `bytes` bytes of randomness (≥16 for tokens and tickets).
std::string randomToken(std::size_t bytes = 24);
// A lower-case UUID version 4.
std::string newUuid();

std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);
std::optional<std::string> base64Decode(std::string_view text);  // standard alphabet, padded
std::string base32Encode(std::string_view bytes);                // RFC 4648, no padding
std::optional<std::string> base32Decode(std::string_view text);

std::string sha256Hex(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string hmacSha1(std::string_view key, std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

// Authenticated encryption of stored secrets (XSalsa20-Poly1305); the output is base64url of
// nonce and box. key must be 32 bytes.
std::string seal(std::string_view key, std::string_view plain);
std::optional<std::string> unseal(std::string_view key, std::string_view sealed);

}  // namespace quandel::identity
