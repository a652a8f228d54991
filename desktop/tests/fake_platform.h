#pragma once
// A platform layer without a toolkit: records window operations and runs dispatched work when
// drained, so the host's wiring can be tested without a display.
#include <deque>
#include <map>
#include <memory>

#include "platform/platform.h"

namespace quandel::desktop::fakes {

class FakeWindow final : public Window {
 public:
  FakeWindow(std::string label, bool webView) : label_(std::move(label)), webView_(webView) {}
  std::string label() const override { return label_; }
  bool hasWebView() const override { return webView_; }
  void unminimize() override { calls.push_back("unminimize"); }
  void show() override { calls.push_back("show"); }
  void focus() override { calls.push_back("focus"); }
  void minimize() override { calls.push_back("minimize"); }
  void close() override { calls.push_back("close"); }
  void evaluateScript(const std::string& script) override { scripts.push_back(script); }

  std::vector<std::string> calls;
  std::vector<std::string> scripts;

 private:
  std::string label_;
  bool webView_;
};

class FakeNotifications final : public NotificationBackend {
 public:
  void show(const nlohmann::json& options, Done done) override {
    shown.push_back(options);
    done(failWith);
  }
  void setActivationHandler(Activated handler) override { activated = std::move(handler); }

  std::vector<nlohmann::json> shown;
  std::optional<std::string> failWith;
  Activated activated;
};

class FakePlatform final : public Platform {
 public:
  void dispatch(std::function<void()> work) override { queue.push_back(std::move(work)); }
  Window* findWindow(std::string_view label) override {
    const auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second.get();
  }
  NotificationBackend& notifications() override { return backend; }
  std::optional<std::string> dataDirectory(const std::string& identifier) const override {
    return dataRoot.empty() ? std::nullopt : std::optional(dataRoot + "/" + identifier);
  }
  std::optional<std::string> run(const AppContext&, const HostServices& services,
                                 const std::function<void()>& setup) override {
    if (startError) return startError;
    setup();
    if (whileRunning) whileRunning(services);
    return std::nullopt;
  }

  void drain() {
    while (!queue.empty()) {
      auto work = std::move(queue.front());
      queue.pop_front();
      work();
    }
  }

  std::map<std::string, std::unique_ptr<FakeWindow>> windows;
  std::deque<std::function<void()>> queue;
  FakeNotifications backend;
  std::optional<std::string> startError;
  std::string dataRoot;
  std::function<void(const HostServices&)> whileRunning;
};

}  // namespace quandel::desktop::fakes
