/*
 * Caches per-session facts keyed by string, and reads no clock but a monotonic one. find() and
 * put() both compare an entry's generation with the current one and its age with the poll bound,
 * so invalidate() outdates every entry at once by bumping a counter, without touching the map.
 * Callers read generation() before the database read and hand it to put(), which then refuses
 * facts read before a later invalidate().
 */
#include "identity/session_cache.hpp"

namespace quandel::identity {

SessionCache::Facts SessionCache::find(const std::string& key) const {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::milliseconds bound{pollBound_.load(std::memory_order_relaxed)};
  std::shared_lock lock(mutex_);
  auto it = entries_.find(key);
  // A miss on age uses >=, so with the 1000 ms bound an entry loaded exactly 1000 ms ago no longer
  // answers.
  if (it == entries_.end() || it->second.generation != generation() ||
      now - it->second.loadedAt >= bound) {
    return nullptr;
  }
  return it->second.facts;
}

void SessionCache::put(const std::string& key, Generation readAt, Facts facts) {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::milliseconds bound{pollBound_.load(std::memory_order_relaxed)};
  std::unique_lock lock(mutex_);
  // Facts read under an older generation may predate a committed change, so they are dropped
  // instead of being cached as current.
  if (readAt != generation()) return;
  if (entries_.size() >= kMaxEntries) {
    // Drop what is stale; when everything is fresh, start over rather than grow without bound.
    for (auto it = entries_.begin(); it != entries_.end();) {
      bool stale = it->second.generation != readAt || now - it->second.loadedAt >= bound;
      it = stale ? entries_.erase(it) : std::next(it);
    }
    // Reached when all 50,000 entries are current and young; clearing costs only extra database
    // reads on the next calls.
    if (entries_.size() >= kMaxEntries) entries_.clear();
  }
  entries_[key] = Entry{std::move(facts), readAt, now};
}

// Old entries stay in the map until put() sweeps them while full, but find() already treats them
// as missing.
void SessionCache::invalidate() { generation_.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace quandel::identity
