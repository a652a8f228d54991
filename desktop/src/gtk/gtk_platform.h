#pragma once
// The platform layer on GTK 3 and WebKitGTK 4.1, with libnotify for desktop notifications.
#include <memory>

#include "platform/platform.h"

namespace quandel::desktop {

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(const std::string& appName);
  ~GtkPlatform() override;

  void dispatch(std::function<void()> work) override;
  Window* findWindow(std::string_view label) override;
  NotificationBackend& notifications() override;
  std::optional<std::string> dataDirectory(const std::string& identifier) const override;
  std::optional<std::string> run(const AppContext& context, const HostServices& services,
                                 const std::function<void()>& setup) override;

  struct State;  // toolkit objects; public so the C callbacks can reach it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quandel::desktop
