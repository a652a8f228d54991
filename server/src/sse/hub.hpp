// The in-process event hub: endpoints publish to a tenant (or one user in it), and every open
// stream of the matching subscribers gets the event. Streams leave the hub when they close.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/event_stream.hpp"

namespace quandel::sse {

class Hub {
 public:
  Hub() = default;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  void subscribe(const std::string& tenantId, const std::string& userId,
                 const std::shared_ptr<http::EventStream>& stream);

  // Sends to every stream of the tenant, or only to the user's when `userId` is not empty. The event
  // gets an id (counting up) unless one is given. Answers how many streams it reached.
  std::size_t publish(const std::string& tenantId, const std::string& userId,
                      const std::string& event, const nlohmann::json& data,
                      const std::string& id = {});

  std::size_t subscriberCount() const;
  // Ends every stream (shutdown).
  void closeAll();

 private:
  struct Entry {
    std::uint64_t key;
    std::string userId;
    std::weak_ptr<http::EventStream> stream;
  };
  void remove(const std::string& tenantId, std::uint64_t key);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::vector<Entry>> byTenant_;
  std::uint64_t nextKey_ = 1;
  std::atomic<std::uint64_t> nextEventId_{1};
};

}  // namespace quandel::sse
