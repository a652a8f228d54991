// Fixed-window counters per key (an IP or an account), kept in memory. Each server instance counts
// for itself; with several instances the effective limit grows by their number.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quandel::identity {

class RateLimiter {
 public:
  // Counts one attempt; false when the key already used `limit` attempts in the window.
  bool allow(const std::string& key, int limit, std::int64_t windowMs, std::int64_t nowMs);
  // Forgets the key (after a successful sign-in the account's failures no longer count).
  void reset(const std::string& key);

 private:
  struct Window {
    std::int64_t start = 0;
    int count = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  std::int64_t lastSweep_ = 0;
};

}  // namespace quandel::identity
