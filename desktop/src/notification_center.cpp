/*
 * Keeps the page's event listeners and the host's activation hooks under one mutex, and fans an
 * activation out to both. addListener, removeListener and onActivation only edit the lists.
 * activate copies what it needs while holding the lock, then calls the sink for each
 * "actionPerformed" listener and runs each hook after releasing it.
 */
#include "notification_center.h"

#include <algorithm>
#include <utility>

namespace quandel::desktop {

NotificationCenter::NotificationCenter(ChannelSink sink) : sink_(std::move(sink)) {}

void NotificationCenter::addListener(std::string event, std::uint32_t channelId) {
  std::lock_guard lock(mutex_);
  // Each listener's message index starts at 0, and adding the same event and channel twice keeps
  // two entries.
  listeners_.push_back({std::move(event), channelId, 0});
}

bool NotificationCenter::removeListener(std::string_view event, std::uint32_t channelId) {
  std::lock_guard lock(mutex_);
  const auto before = listeners_.size();
  std::erase_if(listeners_,
                [&](const Listener& l) { return l.event == event && l.channelId == channelId; });
  // Removes every matching entry, so duplicates go together, and answers true if at least one was
  // removed.
  return listeners_.size() != before;
}

void NotificationCenter::onActivation(ActivationHook hook) {
  std::lock_guard lock(mutex_);
  hooks_.push_back(std::move(hook));
}

void NotificationCenter::activate(const std::string& actionId, const std::string& inputValue,
                                  const nlohmann::json& notification) {
  const nlohmann::json event = {
      {"actionId", actionId}, {"inputValue", inputValue}, {"notification", notification}};
  std::vector<std::pair<std::uint32_t, nlohmann::json>> messages;
  std::vector<ActivationHook> hooks;
  {
    std::lock_guard lock(mutex_);
    for (auto& listener : listeners_) {
      if (listener.event != "actionPerformed") continue;
      // The post-increment numbers each listener's messages 0, 1, 2 and so on, counted separately
      // per entry.
      messages.emplace_back(listener.channelId,
                            nlohmann::json{{"index", listener.nextIndex++}, {"message", event}});
    }
    // The hooks are copied so they can run after the lock is released.
    hooks = hooks_;
  }
  // Outside the lock: a sink or hook may call back into the component.
  for (const auto& [channel, payload] : messages) sink_(channel, payload);
  for (const auto& hook : hooks) hook();
}

}  // namespace quandel::desktop
