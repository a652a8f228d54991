/*
 * Wraps libsodium for randomness, base64, SHA-256, HMAC-SHA256, constant-time comparison and
 * secretbox encryption, and OpenSSL for HMAC-SHA1; base32 is done by hand. Every libsodium-based
 * helper calls ensureSodium first, so callers need no separate initialisation step. seal and
 * unseal share one layout: a random nonce followed by the box, carried as base64url without
 * padding.
 */
#include "identity/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <stdexcept>

namespace quandel::identity {

void ensureSodium() {
  // The static is initialised once per process; sodium_init answers below zero only on failure,
  // and every later call then throws again.
  static const int ok = sodium_init();
  if (ok < 0) throw std::runtime_error("libsodium init failed");
}

std::string randomBytes(std::size_t n) {
  ensureSodium();
  std::string out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

// The default 24 bytes give 32 characters, since unpadded base64url turns each 3 bytes into 4.
std::string randomToken(std::size_t bytes) { return base64UrlEncode(randomBytes(bytes)); }

std::string newUuid() {
  auto b = randomBytes(16);
  // Sets the version nibble to 4 and the variant bits to binary 10, as a version 4 UUID requires.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    auto c = static_cast<unsigned char>(b[i]);
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string base64UrlEncode(std::string_view bytes) {
  ensureSodium();
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.size() - 1);  // trailing NUL
  return out;
}

static std::optional<std::string> decode64(std::string_view text, int variant) {
  ensureSodium();
  // Decoding never yields more bytes than characters, so text.size() is enough room; len then
  // gives the real length.
  std::string out(text.size(), '\0');
  size_t len = 0;
  // No ignore set and no end pointer are passed, so any character outside the variant's alphabet
  // makes the call fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr, variant) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  return decode64(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::string> base64Decode(std::string_view text) {
  return decode64(text, sodium_base64_VARIANT_ORIGINAL);
}

static constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

std::string base32Encode(std::string_view bytes) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    // Only the low bits of buffer are read, so older bits may shift out of the unsigned value.
    // Example: "f" (0x66) emits 01100 = M, then the three leftover bits padded to 11000 = Y,
    // giving "MY".
    buffer = (buffer << 8) | c;
    bits += 8;
    while (bits >= 5) {
      out += kBase32[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += kBase32[(buffer << (5 - bits)) & 31];
  return out;
}

std::optional<std::string> base32Decode(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char ch : text) {
    // Padding, blanks and hyphens are skipped and lower case is accepted, so "my-" decodes like
    // "MY".
    if (ch == '=' || ch == ' ' || ch == '-') continue;
    char u = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    int v;
    if (u >= 'A' && u <= 'Z') {
      v = u - 'A';
    } else if (u >= '2' && u <= '7') {
      v = u - '2' + 26;
    } else {
      return std::nullopt;
    }
    buffer = (buffer << 5) | static_cast<unsigned>(v);
    bits += 5;
    // Leftover bits below a full byte are dropped: "MY" gives 10 bits, one byte 'f', and two
    // discarded bits.
    if (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return out;
}

std::string sha256Hex(std::string_view data) {
  ensureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  ensureSodium();
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(data.data()),
                                data.size());
  std::string out(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string hmacSha1(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  ensureSodium();
  // Sizes are compared openly; only the contents are compared in constant time.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string seal(std::string_view key, std::string_view plain) {
  ensureSodium();
  // A key of the wrong size throws here, while unseal answers nullopt for it.
  if (key.size() != crypto_secretbox_KEYBYTES) throw std::invalid_argument("secret key size");
  std::string nonce = randomBytes(crypto_secretbox_NONCEBYTES);
  std::string box(plain.size() + crypto_secretbox_MACBYTES, '\0');
  crypto_secretbox_easy(reinterpret_cast<unsigned char*>(box.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        reinterpret_cast<const unsigned char*>(nonce.data()),
                        reinterpret_cast<const unsigned char*>(key.data()));
  // Output bytes are 24 nonce + 16 MAC + plain; a 20-byte secret becomes 60 bytes, 80 characters.
  return base64UrlEncode(nonce + box);
}

std::optional<std::string> unseal(std::string_view key, std::string_view sealed) {
  ensureSodium();
  if (key.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
  auto raw = base64UrlDecode(sealed);
  // Anything shorter than nonce plus MAC, 40 bytes, cannot hold even an empty secret.
  if (!raw || raw->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  std::string plain(raw->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  auto data = reinterpret_cast<const unsigned char*>(raw->data());
  // Fails on a wrong key or any altered byte, since the MAC must verify before plain is returned.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 data + crypto_secretbox_NONCEBYTES,
                                 raw->size() - crypto_secretbox_NONCEBYTES, data,
                                 reinterpret_cast<const unsigned char*>(key.data())) != 0) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace quandel::identity
