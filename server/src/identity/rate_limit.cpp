#include "identity/rate_limit.hpp"

namespace quandel::identity {

bool RateLimiter::allow(const std::string& key, int limit, std::int64_t windowMs,
                        std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  // Drop stale windows now and then so that a flood of random keys cannot grow the map forever.
  if (nowMs - lastSweep_ > 60'000 || windows_.size() > 100'000) {
    for (auto it = windows_.begin(); it != windows_.end();) {
      it = nowMs - it->second.start > 24 * 3600'000 ? windows_.erase(it) : std::next(it);
    }
    lastSweep_ = nowMs;
  }
  auto& w = windows_[key];
  if (nowMs - w.start >= windowMs) {
    w.start = nowMs;
    w.count = 0;
  }
  if (w.count >= limit) return false;
  ++w.count;
  return true;
}

void RateLimiter::reset(const std::string& key) {
  std::lock_guard lock(mutex_);
  windows_.erase(key);
}

}  // namespace quandel::identity
