#include "identity/rate_limit.hpp"

#include "identity/crypto.hpp"

namespace quandel::identity {
namespace {

// One statement counts the attempt and starts a new window when the old one has run out, so that
// concurrent attempts on any instance never read a stale count.
constexpr const char* kCount =
    "INSERT INTO rate_limits (bucket, window_start, expires_at, hits) VALUES (?, ?, ?, 1) "
    "ON CONFLICT (bucket) DO UPDATE SET "
    "hits = CASE WHEN rate_limits.expires_at <= excluded.window_start THEN 1 "
    "ELSE rate_limits.hits + 1 END, "
    "window_start = CASE WHEN rate_limits.expires_at <= excluded.window_start "
    "THEN excluded.window_start ELSE rate_limits.window_start END, "
    "expires_at = CASE WHEN rate_limits.expires_at <= excluded.window_start "
    "THEN excluded.expires_at ELSE rate_limits.expires_at END "
    "RETURNING hits";

constexpr std::int64_t kPruneEveryMs = 60'000;

std::string bucketOf(const std::string& key) { return sha256Hex(key); }

}  // namespace

bool RateLimiter::allow(const std::string& key, int limit, std::int64_t windowMs,
                        std::int64_t nowMs) {
  // Windows that ended are dropped now and then, so a flood of random keys cannot grow the table.
  auto due = nextPrune_.load();
  bool prune = nowMs >= due && nextPrune_.compare_exchange_strong(due, nowMs + kPruneEveryMs);
  auto hits = store_->transaction([&](store::Tx& tx) {
    if (prune) tx.exec("DELETE FROM rate_limits WHERE expires_at <= ?", {nowMs});
    return tx.one(kCount, {bucketOf(key), nowMs, nowMs + windowMs})->integer(0);
  });
  return hits <= limit;
}

void RateLimiter::reset(const std::string& key) {
  store_->transaction(
      [&](store::Tx& tx) { tx.exec("DELETE FROM rate_limits WHERE bucket = ?", {bucketOf(key)}); });
}

}  // namespace quandel::identity
