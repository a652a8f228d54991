#pragma once
// The small platform layer the host is written against. The GTK/WebKitGTK/libnotify backend lives
// in src/gtk; a Windows backend (WebView2, Windows notifications) implements the same interfaces.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::desktop {

struct AppContext;
class AssetServer;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual bool hasWebView() const = 0;
  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual void minimize() = 0;
  // Asks the window to close, as its close button does.
  virtual void close() = 0;
  // Runs a script in the page's main world; fire and forget.
  virtual void evaluateScript(const std::string& script) = 0;
};

class NotificationBackend {
 public:
  // Called with nullopt once the notification is shown, else with the error text. May be called
  // on any thread.
  using Done = std::function<void(std::optional<std::string> error)>;
  // Called when the user activates a notification: action id and the page's options.
  using Activated = std::function<void(const std::string& actionId, const nlohmann::json& options)>;

  virtual ~NotificationBackend() = default;
  // Must not block the caller: showing a notification can wait on the session bus.
  virtual void show(const nlohmann::json& options, Done done) = 0;
  virtual void setActivationHandler(Activated handler) = 0;
};

// A message from the page through the bridge: window label, raw JSON text, and the reply
// (JSON text of {ok, value} or {ok, error}). The reply may be called from any thread.
using BridgeHandler = std::function<void(const std::string& windowLabel, const std::string& message,
                                         std::function<void(std::string reply)> reply)>;

struct UserScript {
  std::string source;
  bool atDocumentStart = true;
};

struct HostServices {
  const AssetServer* assets = nullptr;
  std::vector<std::string> windowIcons;  // PNG files of the application icon, smallest first
  BridgeHandler bridge;
  std::vector<UserScript> scripts;  // injected into every page, in this order
  std::function<void(double millisecondsSinceStart)> onPageLoaded;
  bool mockCaptureDevices = false;  // test builds: a fake camera and microphone
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Queues work onto the event loop; callable from any thread.
  virtual void dispatch(std::function<void()> work) = 0;
  // nullptr when no window with that label exists. Main thread only.
  virtual Window* findWindow(std::string_view label) = 0;
  virtual NotificationBackend& notifications() = 0;
  // The per-user data directory named by the application identifier; nullopt when unresolvable.
  virtual std::optional<std::string> dataDirectory(const std::string& identifier) const = 0;
  // Starts the toolkit, creates the windows of the context, runs `setup` once before the loop
  // turns, then runs the loop until the last window closes. The error text when the toolkit
  // cannot start or fails.
  virtual std::optional<std::string> run(const AppContext& context, const HostServices& services,
                                         const std::function<void()>& setup) = 0;
};

}  // namespace quandel::desktop
