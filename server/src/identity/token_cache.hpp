// Sign-in tokens whose signature has been checked, so that the many calls one client makes with
// the same token skip decoding and the HMAC. Entries are keyed by a keyed BLAKE2b digest of the
// token (the token itself is not kept) and answer only until the token's own `exp`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quandel::identity {

struct TokenClaims {
  std::string sub, tid, sid;
  std::int64_t exp = 0;    // seconds
  std::string sessionKey;  // the key of the session cache
};

class TokenCache {
 public:
  using Claims = std::shared_ptr<const TokenClaims>;
  TokenCache();
  // The claims of a token checked before, while it has not expired.
  Claims find(std::string_view token, std::int64_t nowSeconds) const;
  void put(std::string_view token, Claims claims, std::int64_t nowSeconds);

 private:
  using Digest = std::array<unsigned char, 32>;
  struct DigestHash {
    std::size_t operator()(const Digest& d) const {
      std::size_t h;
      static_assert(sizeof h <= sizeof(Digest));
      __builtin_memcpy(&h, d.data(), sizeof h);
      return h;
    }
  };
  Digest digest(std::string_view token) const;

  static constexpr std::size_t kMaxEntries = 50'000;
  std::array<unsigned char, 32> key_{};
  mutable std::shared_mutex mutex_;
  std::unordered_map<Digest, Claims, DigestHash> entries_;
};

}  // namespace quandel::identity
