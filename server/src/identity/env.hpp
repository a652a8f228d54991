// What the identity endpoints share: the store, the keys, the clock and the rate limiter.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "identity/rate_limit.hpp"
#include "identity/session_cache.hpp"
#include "identity/token_cache.hpp"
#include "store/store.hpp"

namespace quandel::identity {

// Wall-clock time in milliseconds. Tests that run the server in their own process may pin it, so
// that TOTP steps, token expiry and ticket lifetimes can be checked without waiting; no endpoint or
// setting can.
class Clock {
 public:
  using Source = std::function<std::int64_t()>;
  void setSource(Source source) { source_ = std::move(source); }
  std::int64_t nowMs() const;
  std::int64_t nowSeconds() const { return nowMs() / 1000; }
  void pin(std::int64_t ms) { pinned_.store(ms); }
  void unpin() { pinned_.store(0); }

 private:
  Source source_;
  std::atomic<std::int64_t> pinned_{0};
};

struct Env {
  std::shared_ptr<store::Store> store;
  std::string signingKey;  // HMAC key of the sign-in tokens
  std::string secretKey;   // 32 bytes: encrypts stored secrets (TOTP)
  std::string publicUrl;   // base of links in mails, without trailing slash
  bool signupOpen = true;
  Clock clock;
  SessionCache sessions;
  TokenCache tokens;
  RateLimiter limiter{store};  // counts in the store, so all instances share the limits
  // Runs with the slug a new space is about to be inserted under, after it was found free. Only
  // tests that run the server in their own process set it (to make two sign-ups choose the same
  // slug); no endpoint or setting can.
  std::function<void(const std::string& slug)> slugChosen;
  // Announcements of identity changes by other instances (PostgreSQL); last, so that it stops
  // before the cache it invalidates goes away.
  std::unique_ptr<store::ChangeWatch> changes;
};

// Lifetimes and limits.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kTokenLifetime = kDay;           // client refreshes within its last 6 h
constexpr std::int64_t kSessionLifetime = 30 * kDay;    // absolute; sign in again afterwards
constexpr std::int64_t kTicketLifetime = 10 * kMinute;  // second step and first password
constexpr int kTicketAttempts = 5;
constexpr std::int64_t kStartCodeLifetime = 14 * kDay;
constexpr std::int64_t kInviteLifetime = 14 * kDay;
constexpr int kRecoveryCodeCount = 10;
constexpr std::size_t kAvatarMaxBytes = 512 * 1024;
constexpr const char* kConsentVersion = "2026-01";

}  // namespace quandel::identity
