// Recently checked sessions, so that most signed-in calls need no database read. Every write
// through the identity endpoints starts a new generation, and entries of an older generation count
// as missing: a revocation, role change or removal on this instance is seen by the very next
// request. Changes another server instance commits to the same PostgreSQL database start a new
// generation here as soon as their announcement arrives; should it be missed (listening
// connection down), they are seen once an entry is older than the poll bound (kSessionCacheTtl).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace quandel::identity {

constexpr std::chrono::milliseconds kSessionCacheTtl{1000};

// What a request needs to know about its session besides the token.
struct SessionFacts {
  std::int64_t expiresAt = 0;  // absolute end of the session (ms)
  std::string role;
  bool developer = false;
  bool totpEnabled = false;
  bool tenantRequires2fa = false;
  nlohmann::json user;    // {id, name, email, role, developer, loginName?}
  nlohmann::json tenant;  // {id, name, slug, sandbox, kind}
  std::string meBody;     // the answer of GET /api/auth/me, serialised once per read
  // An owner or admin of a space that demands the second factor has not turned it on yet.
  bool mustSetup2fa() const;
};

class SessionCache {
 public:
  using Generation = std::uint64_t;
  using Facts = std::shared_ptr<const SessionFacts>;

  // Read the generation before reading the database, and hand it to put().
  Generation generation() const { return generation_.load(std::memory_order_acquire); }
  Facts find(const std::string& key) const;
  // Keeps facts read at `readAt`; dropped when something changed meanwhile.
  void put(const std::string& key, Generation readAt, Facts facts);
  // Call after a write that may change any session, membership, role or account has committed.
  void invalidate();
  // How long an entry may answer without a database read (tests lengthen it to show that an
  // announcement, not the expiry, refused a request).
  void setPollBound(std::chrono::milliseconds bound) { pollBound_.store(bound.count()); }

 private:
  struct Entry {
    Facts facts;
    Generation generation;
    std::chrono::steady_clock::time_point loadedAt;
  };
  static constexpr std::size_t kMaxEntries = 50'000;

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::atomic<Generation> generation_{1};
  std::atomic<std::chrono::milliseconds::rep> pollBound_{kSessionCacheTtl.count()};
};

}  // namespace quandel::identity
