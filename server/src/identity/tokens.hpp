// Sign-in tokens (JWT, HS256), passwords (Argon2id) and one-time codes (TOTP, RFC 6238).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::identity {

std::string signJwt(const nlohmann::json& claims, std::string_view key);
// The claims of a well-formed HS256 token with a valid signature and `exp` after nowSeconds.
std::optional<nlohmann::json> verifyJwt(std::string_view token, std::string_view key,
                                        std::int64_t nowSeconds);

std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view hash, std::string_view password);
// Same work as a failed verification, so unknown accounts take as long as wrong passwords.
void burnPasswordTime(std::string_view password);
// 10 to 200 characters (counted as Unicode code points).
bool passwordLengthOk(std::string_view password);

constexpr int kTotpPeriod = 30;
constexpr int kTotpDigits = 6;
std::string totpCode(std::string_view secret, std::int64_t step);
// The matched time step for a 6-digit code within ±1 step of now that is later than lastUsedStep.
std::optional<std::int64_t> matchTotp(std::string_view secret, std::string_view code,
                                      std::int64_t nowSeconds, std::int64_t lastUsedStep);
std::string otpauthUri(std::string_view base32Secret, std::string_view account);

// Recovery and start codes: groups of characters from an alphabet without look-alikes.
std::string newRecoveryCode();  // 10 characters, 50 bits
std::string newStartCode();     // 12 characters, 60 bits
// Upper case, without blanks and hyphens, so "abcde-fghij" and "ABCDEFGHIJ" match.
std::string normaliseCode(std::string_view code);
std::string hashCode(std::string_view code);

}  // namespace quandel::identity
