/*
 * Fans events out to per-tenant lists of subscribed streams. subscribe adds an entry under a fresh
 * key and hooks the stream's close to remove, so entries leave by themselves. publish and closeAll
 * copy strong references out under mutex_ and call the streams only after releasing it. Entries
 * hold weak references, so the hub never keeps a stream alive.
 */
#include "sse/hub.hpp"

#include <algorithm>

namespace quandel::sse {

void Hub::subscribe(const std::string& tenantId, const std::string& userId,
                    const std::shared_ptr<http::EventStream>& stream) {
  // The lock is released before onClose is registered: if the callback runs at once, remove()
  // takes mutex_, and a std::mutex already held by this thread would deadlock.
  std::uint64_t key;
  {
    std::lock_guard lock(mutex_);
    key = nextKey_++;
    byTenant_[tenantId].push_back({key, userId, stream});
  }
  // Runs at once when the stream closed meanwhile.
  stream->onClose([this, tenantId, key] { remove(tenantId, key); });
}

void Hub::remove(const std::string& tenantId, std::uint64_t key) {
  std::lock_guard lock(mutex_);
  auto it = byTenant_.find(tenantId);
  if (it == byTenant_.end()) return;
  auto& entries = it->second;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [key](const Entry& e) { return e.key == key; }),
                entries.end());
  if (entries.empty()) byTenant_.erase(it);
}

std::size_t Hub::publish(const std::string& tenantId, const std::string& userId,
                         const std::string& event, const nlohmann::json& data,
                         const std::string& id) {
  // Without an id the atomic counter hands out "1", "2", ... in turn; a given id leaves the
  // counter unchanged.
  const std::string eventId = id.empty() ? std::to_string(nextEventId_++) : id;
  const std::string bytes = http::EventStream::format(event, data, eventId);
  std::vector<std::shared_ptr<http::EventStream>> targets;
  {
    std::lock_guard lock(mutex_);
    auto it = byTenant_.find(tenantId);
    if (it == byTenant_.end()) return 0;
    for (const auto& entry : it->second) {
      if (!userId.empty() && entry.userId != userId) continue;
      if (auto stream = entry.stream.lock()) targets.push_back(std::move(stream));
    }
  }
  std::size_t reached = 0;
  for (auto& stream : targets) reached += stream->sendFormatted(bytes) ? 1 : 0;
  return reached;
}

std::size_t Hub::subscriberCount() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [tenant, entries] : byTenant_) n += entries.size();
  return n;
}

void Hub::closeAll() {
  std::vector<std::shared_ptr<http::EventStream>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [tenant, entries] : byTenant_) {
      for (const auto& entry : entries) {
        if (auto stream = entry.stream.lock()) all.push_back(std::move(stream));
      }
    }
  }
  for (auto& stream : all) stream->close();
}

}  // namespace quandel::sse
