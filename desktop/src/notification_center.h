#pragma once
// The notification component's state shared by page commands and desktop activations: the page
// listeners (as channels) and the host's activation hooks. Activations and commands arrive on
// different threads, so the lists are guarded by a lock.
#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quandel::desktop {

class NotificationCenter {
 public:
  // Sends one channel message ({index, message}) to the page.
  using ChannelSink = std::function<void(std::uint32_t channelId, const nlohmann::json& payload)>;
  using ActivationHook = std::function<void()>;

  explicit NotificationCenter(ChannelSink sink);

  void addListener(std::string event, std::uint32_t channelId);
  // False when no such listener was registered.
  bool removeListener(std::string_view event, std::uint32_t channelId);
  void onActivation(ActivationHook hook);

  // A desktop notification was activated: every "actionPerformed" listener receives
  // {actionId, inputValue, notification}, then the activation hooks run.
  void activate(const std::string& actionId, const std::string& inputValue,
                const nlohmann::json& notification);

 private:
  struct Listener {
    std::string event;
    std::uint32_t channelId;
    std::uint64_t nextIndex;
  };

  ChannelSink sink_;
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::vector<ActivationHook> hooks_;
};

}  // namespace quandel::desktop
