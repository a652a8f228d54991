/*
 * Runs the desktop host from start to exit status, using only the platform interfaces.
 * runDesktopHost wires a NotificationCenter whose sink turns channel messages into page scripts,
 * and builds the AppContext on a thread with a large stack. It then sets up the asset server and
 * command router, fills HostServices with the bridge, icons and injected scripts, and hands
 * everything to Platform::run. The center, router and asset server live on its stack for the whole
 * event loop.
 */
#include "startup.h"

#include <pthread.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "asset_server.h"
#include "embedded_scripts.h"
#include "notification_center.h"
#include "notification_commands.h"

namespace quandel::desktop {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (auto pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

struct ContextJob {
  const AssetTable* assets;
  std::string server;
  std::string developmentUrl;
  // Stays nullopt when building throws, with error holding the exception text.
  std::optional<AppContext> result;
  std::string error;
};

void* buildContextOnThread(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  try {
    job->result = buildAppContext(*job->assets, job->server, job->developmentUrl);
  } catch (const std::exception& e) {
    job->error = e.what();
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it.
std::optional<AppContext> buildContextWithLargeStack(const AssetTable& assets,
                                                     const StartupOptions& options,
                                                     std::string& error) {
  ContextJob job{&assets, options.defaultServerUrl, options.developmentUrl, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, kContextStackSize) != 0 ||
      pthread_create(&thread, &attributes, buildContextOnThread, &job) != 0) {
    // Failing here returns before any thread has started.
    error = "unable to create thread with 8MiB stack";
    return std::nullopt;
  }
  pthread_attr_destroy(&attributes);
  // Joining makes the call synchronous, which is why job can live on this stack.
  pthread_join(thread, nullptr);
  if (!job.result) error = job.error;
  return std::move(job.result);
}

void appendToLog(const std::optional<std::string>& directory, const std::string& line) {
  if (!directory) return;
  std::error_code ec;
  std::filesystem::create_directories(*directory, ec);
  // Directory errors are swallowed through ec, and if the file cannot be opened the line is
  // dropped.
  std::ofstream log(*directory + "/quandel.log", std::ios::app);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  // The timestamp is UTC; gmtime is used, which the trailing Z reflects.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  log << stamp << ' ' << line << '\n';
}

}  // namespace

std::string bridgeScript(const AppContext& context) {
  const nlohmann::json config = {{"productName", context.productName},
                                 {"version", context.version},
                                 {"defaultServerUrl", context.defaultServerUrl},
                                 {"origin", context.pages.origin},
                                 {"bridge", context.bridgeUrl}};
  // The config object's JSON text replaces every placeholder in the template.
  return replaceAll(std::string(bridgeScriptTemplate()), "__QUANDEL_CONFIG__", config.dump());
}

std::string notificationShimScript(bool windowsPlatform) {
  return replaceAll(std::string(notificationShimScriptTemplate()), "__VARNO_WINDOWS__",
                    windowsPlatform ? "true" : "false");
}

std::string deliverScript(std::uint32_t callbackId, const nlohmann::json& payload) {
  // The guard turns the script into a no-op when the page has no internals object. The replace
  // handler turns invalid UTF-8 in the payload into replacement characters instead of throwing.
  return "window.__VARNO_INTERNALS__&&window.__VARNO_INTERNALS__.__deliver(" +
         std::to_string(callbackId) + "," +
         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

void focusMainWindow(Platform& platform) {
  Window* window = platform.findWindow("main");
  // A missing window, or one without a web view, is left alone.
  if (!window || !window->hasWebView()) return;
  window->unminimize();
  window->show();
  window->focus();
}

int runDesktopHost(Platform& platform, const AssetTable& assets, const StartupOptions& options) {
  std::ostream& errors = options.errors ? *options.errors : std::cerr;
  const auto started = std::chrono::steady_clock::now();

  // 1. The notification component with its page script.
  NotificationCenter notifications(
      [&platform](std::uint32_t channel, const nlohmann::json& payload) {
        const std::string script = deliverScript(channel, payload);
        // The sink may be called off the main thread, so evaluation is posted to the event loop,
        // where findWindow may be used. The script is captured by value.
        platform.dispatch([&platform, script] {
          if (Window* window = platform.findWindow("main")) window->evaluateScript(script);
        });
      });
  const std::string shim = notificationShimScript(options.windowsPlatform);

  // 2. The application context, built on its own thread.
  std::string contextError;
  auto context = buildContextWithLargeStack(assets, options, contextError);
  if (!context) {
    errors << contextError << std::endl;
    return kStartupFailureStatus;
  }
  // Runs before the asset server and router read the context.
  if (options.adjustContext) options.adjustContext(*context);

  AssetServer assetServer(assets, {context->origin(), context->contentSecurityPolicy},
                          options.debugLog);
  CommandRouter router(context->permissions);
  addNotificationCommands(router, notifications, platform.notifications());
  if (options.addCommands) options.addCommands(router);
  platform.notifications().setActivationHandler(
      [&notifications](const std::string& actionId, const nlohmann::json& page) {
        // Activations from the backend carry no input value, hence the empty string.
        notifications.activate(actionId, "", page);
      });

  HostServices services;
  services.assets = &assetServer;
  services.bridge = [&router](const std::string& label, const std::string& message,
                              std::function<void(std::string)> reply) {
    router.handle(label, message, [reply](CommandResult result) { reply(result.toReply()); });
  };
  if (options.bundleIcons) {
    for (const std::string& path : context->windowIconPaths) {
      const AssetEntry* entry = options.bundleIcons->find(path);
      // Icons absent from the table, or that fail to decompress, are skipped without error.
      if (auto png = entry ? decompress(*entry) : std::nullopt) {
        services.windowIcons.push_back(std::move(*png));
      }
    }
  }
  services.mockCaptureDevices = options.mockCaptureDevices;
  // Scripts run in list order, so the bridge comes first, then the shim, then the extra scripts.
  services.scripts.push_back({bridgeScript(*context), true});
  services.scripts.push_back({shim, true});
  for (const auto& script : options.extraScripts) services.scripts.push_back(script);
  // Reports milliseconds since runDesktopHost began; the platform's own figure is ignored.
  services.onPageLoaded = [&options, started](double) {
    if (!options.onPageLoaded) return;
    options.onPageLoaded(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
  };

  // 3. Set-up hook, then the toolkit with its event loop.
  const auto setup = [&platform, &notifications] {
    // The focus hook posts its work to the event loop, since activate may run on another thread.
    notifications.onActivation(
        [&platform] { platform.dispatch([&platform] { focusMainWindow(platform); }); });
  };
  const auto failure = platform.run(*context, services, setup);
  // Cleared once the loop ends, because the handler refers to the local center, which is destroyed
  // on return.
  platform.notifications().setActivationHandler({});

  // 4. The toolkit could not start or failed.
  if (failure) {
    const std::string message = "Quandel konnte nicht gestartet werden: " + *failure;
    errors << message << std::endl;
    appendToLog(platform.dataDirectory(context->identifier), message);
    return kStartupFailureStatus;
  }
  return 0;
}

}  // namespace quandel::desktop
