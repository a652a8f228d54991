/*
 * Caches verified token claims in a map keyed by a keyed BLAKE2b digest of the token, guarded by a
 * shared mutex: find() takes a shared lock and put() an exclusive one. The key is random per
 * process, so digests differ across restarts and instances.
 */
#include "identity/token_cache.hpp"

#include <sodium.h>

#include <mutex>

#include "identity/crypto.hpp"

namespace quandel::identity {

TokenCache::TokenCache() {
  ensureSodium();
  // Each instance gets its own random key, so the digest of a token cannot be computed without it.
  randombytes_buf(key_.data(), key_.size());
}

TokenCache::Digest TokenCache::digest(std::string_view token) const {
  Digest d;
  crypto_generichash(d.data(), d.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), key_.data(), key_.size());
  return d;
}

TokenCache::Claims TokenCache::find(std::string_view token, std::int64_t nowSeconds) const {
  const auto d = digest(token);
  std::shared_lock lock(mutex_);
  auto it = entries_.find(d);
  // Expiry is checked on every read, so an entry stops answering at its exp even before it is
  // evicted.
  if (it == entries_.end() || it->second->exp <= nowSeconds) return nullptr;
  return it->second;
}

void TokenCache::put(std::string_view token, Claims claims, std::int64_t nowSeconds) {
  const auto d = digest(token);
  std::unique_lock lock(mutex_);
  if (entries_.size() >= kMaxEntries) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      // When full, expired claims are swept first; if all are still valid the whole map is
      // cleared.
      it = it->second->exp <= nowSeconds ? entries_.erase(it) : std::next(it);
    }
    if (entries_.size() >= kMaxEntries) entries_.clear();
  }
  entries_[d] = std::move(claims);
}

}  // namespace quandel::identity
