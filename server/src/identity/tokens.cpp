/*
 * Signs and checks HS256 tokens, hashes and verifies passwords, computes and matches time-based
 * one-time codes, builds otpauth URIs and creates and normalises recovery and start codes. Token
 * checks verify the signature before decoding anything, then the header algorithm and the expiry.
 * Code matching tries the steps around now and accepts only a step after the last used one, so the
 * caller must store the returned step.
 */
#include "identity/tokens.hpp"

#include <sodium.h>

#include <cctype>
#include <stdexcept>

#include "identity/crypto.hpp"

namespace quandel::identity {

std::string signJwt(const nlohmann::json& claims, std::string_view key) {
  // The header is encoded once and reused for every token, since it never changes.
  static const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  std::string signingInput = header + "." + base64UrlEncode(claims.dump());
  // The signature covers the encoded header and payload joined by a dot, as verifyJwt recomputes
  // it.
  return signingInput + "." + base64UrlEncode(hmacSha256(key, signingInput));
}

std::optional<nlohmann::json> verifyJwt(std::string_view token, std::string_view key,
                                        std::int64_t nowSeconds) {
  auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = token.find('.', first + 1);
  // Exactly two dots are required; a third dot makes the token malformed.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  auto signature = base64UrlDecode(token.substr(second + 1));
  // The HMAC is compared over the raw signing input before anything is decoded or parsed, so
  // forged tokens are refused without parsing their JSON.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(key, token.substr(0, second)))) {
    return std::nullopt;
  }
  auto header = base64UrlDecode(token.substr(0, first));
  auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!header || !payload) return std::nullopt;
  // Parsing with exceptions off yields a discarded value on bad JSON, which fails the is_object
  // checks below.
  auto h = nlohmann::json::parse(*header, nullptr, false);
  auto claims = nlohmann::json::parse(*payload, nullptr, false);
  // Only our own algorithm: a token claiming "none" or another algorithm is refused outright.
  if (!h.is_object() || h.value("alg", "") != "HS256" || !claims.is_object()) return std::nullopt;
  if (!claims.contains("exp") || !claims["exp"].is_number_integer()) return std::nullopt;
  // A token whose exp equals now is already expired.
  if (claims["exp"].get<std::int64_t>() <= nowSeconds) return std::nullopt;
  return claims;
}

std::string hashPassword(std::string_view password) {
  ensureSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    // A nonzero result from crypto_pwhash_str means the hashing could not be done, so no empty
    // hash is ever stored.
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
  ensureSodium();
  std::string h(hash);  // needs a NUL-terminated string
  // An empty stored hash fails without calling libsodium, so accounts without a password never
  // verify.
  return !h.empty() && crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void burnPasswordTime(std::string_view password) {
  // The dummy hash is computed once, on first use, and its result is thrown away; only the
  // verification time matters.
  static const std::string dummy = hashPassword("quandel-timing-equaliser");
  verifyPassword(dummy, password);
}

bool passwordLengthOk(std::string_view password) {
  std::size_t points = 0;
  for (unsigned char c : password) {
    // Skips UTF-8 continuation bytes, so a password of 10 letters "ä" (20 bytes) counts as 10.
    if ((c & 0xC0) != 0x80) ++points;
  }
  return points >= 10 && points <= 200;
}

std::string totpCode(std::string_view secret, std::int64_t step) {
  // The step goes in as an 8-byte big-endian counter: step 3 becomes seven zero bytes then 0x03.
  std::string counter(8, '\0');
  for (int i = 7; i >= 0; --i) {
    counter[i] = static_cast<char>(step & 0xff);
    step >>= 8;
  }
  auto mac = hmacSha1(secret, counter);
  // The low 4 bits of the last byte of the 20-byte SHA-1 MAC choose where 4 bytes are read;
  // masking the top bit keeps the value in 31 bits.
  int offset = mac[19] & 0x0f;
  std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7f) << 24) |
                         (static_cast<std::uint32_t>(mac[offset + 1] & 0xff) << 16) |
                         (static_cast<std::uint32_t>(mac[offset + 2] & 0xff) << 8) |
                         static_cast<std::uint32_t>(mac[offset + 3] & 0xff);
  std::string code = std::to_string(binary % 1000000);
  // Pads with leading zeros: a remainder of 4213 becomes "004213".
  return std::string(kTotpDigits - code.size(), '0') + code;
}

std::optional<std::int64_t> matchTotp(std::string_view secret, std::string_view code,
                                      std::int64_t nowSeconds, std::int64_t lastUsedStep) {
  if (code.size() != kTotpDigits) return std::nullopt;
  // With nowSeconds 90 the current step is 3, so steps 2, 3 and 4 are tried in that order.
  std::int64_t now = nowSeconds / kTotpPeriod;
  for (std::int64_t step : {now - 1, now, now + 1}) {
    if (step <= lastUsedStep) continue;  // a code is good for one sign-in only
    if (constantTimeEquals(totpCode(secret, step), code)) return step;
  }
  return std::nullopt;
}

static std::string percentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Letters, digits, "-", ".", "_", "~" and "@" pass through; every other byte becomes %XX in
    // upper-case hex, so a space becomes %20.
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string otpauthUri(std::string_view base32Secret, std::string_view account) {
  return "otpauth://totp/Quandel:" + percentEncode(account) +
         "?secret=" + std::string(base32Secret) +
         "&issuer=Quandel&algorithm=SHA1&digits=6&period=30";
}

// 24 letters plus 8 digits give 32 symbols, so each takes exactly 5 bits of a random byte.
static constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32, no I/O/0/1

static std::string codeOf(std::size_t length) {
  auto bytes = randomBytes(length);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // A 10-character code gets one hyphen after 5 ("ABCDE-FGHJK") and a 12-character code one
    // after every 4 ("ABCD-EFGH-JKLM").
    if (i > 0 && i % 5 == 0 && length == 10) out += '-';
    if (i > 0 && i % 4 == 0 && length == 12) out += '-';
    out += kCodeAlphabet[static_cast<unsigned char>(bytes[i]) & 31];
  }
  return out;
}

std::string newRecoveryCode() { return codeOf(10); }
std::string newStartCode() { return codeOf(12); }

std::string normaliseCode(std::string_view code) {
  std::string out;
  for (unsigned char c : code) {
    if (std::isspace(c) || c == '-') continue;
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

// Hashing the normalised form lets a code typed in lower case or without hyphens match the stored
// hash.
std::string hashCode(std::string_view code) { return sha256Hex(normaliseCode(code)); }

}  // namespace quandel::identity
