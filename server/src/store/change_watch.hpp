// Changes that other connections (other server instances on the same database) commit, announced
// under a topic. Only PostgreSQL has them; an embedded SQLite database has a single server.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quandel::store {

// Topic announced by every commit that changes sessions, users, memberships or spaces.
constexpr const char* kIdentityTopic = "quandel_identity";

class ChangeWatch {
 public:
  using Callback = std::function<void()>;
  virtual ~ChangeWatch() = default;
  // True while the listening connection is up. Without it announcements are missed, so callers
  // must keep their own expiry as the upper bound.
  virtual bool listening() const = 0;
  // How often the callback ran: once per batch of announcements and once per (re)connect, since
  // changes may have been missed while the connection was down.
  virtual std::uint64_t events() const = 0;
  // Waits until events() is above `seen` or the timeout passes; answers events().
  virtual std::uint64_t waitPast(std::uint64_t seen, std::chrono::milliseconds timeout) const = 0;
};

}  // namespace quandel::store
