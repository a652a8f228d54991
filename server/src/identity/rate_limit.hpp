// Fixed-window counters per key (an IP or an account), kept in the database, so that every server
// instance on the same database counts together and a restart forgets nothing. Keys are stored only
// as hashes: no address or e-mail lands in the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "store/store.hpp"

namespace quandel::identity {

class RateLimiter {
 public:
  // Reads `store` at each call, so the owner may set it after constructing the limiter.
  explicit RateLimiter(const std::shared_ptr<store::Store>& store) : store_(store) {}
  RateLimiter(const RateLimiter&) = delete;
  RateLimiter& operator=(const RateLimiter&) = delete;

  // Counts one attempt; false when the key already used `limit` attempts in the window. Each call
  // is its own write transaction: never call it while holding one open.
  bool allow(const std::string& key, int limit, std::int64_t windowMs, std::int64_t nowMs);
  // Forgets the key (after a successful sign-in the account's failures no longer count).
  void reset(const std::string& key);

 private:
  const std::shared_ptr<store::Store>& store_;
  std::atomic<std::int64_t> nextPrune_{0};
};

}  // namespace quandel::identity
