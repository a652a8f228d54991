#pragma once
// Desktop notifications through libnotify. Showing one talks to the notification daemon over the
// session bus and blocks, so it runs on a worker thread of its own, never on the event loop.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace quandel::desktop {

class LibnotifyBackend final : public NotificationBackend {
 public:
  // `dispatch` queues work onto the event loop; activations are handed on through it.
  explicit LibnotifyBackend(std::string appName,
                            std::function<void(std::function<void()>)> dispatch);
  ~LibnotifyBackend() override;

  void show(const nlohmann::json& options, Done done) override;
  void setActivationHandler(Activated handler) override;

  // The activation path of a shown notification (also what the daemon's action signal calls).
  void activated(const std::string& actionId, const nlohmann::json& options);

 private:
  struct Job {
    nlohmann::json options;
    Done done;
  };
  void work();

  std::function<void(std::function<void()>)> dispatch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  Activated handler_;
  std::thread worker_;
};

}  // namespace quandel::desktop
