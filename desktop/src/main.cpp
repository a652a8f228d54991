// Quandel desktop host: one window with the web app served from the compiled-in asset table.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "app_context.h"
#include "asset_table.h"
#include "gtk/gtk_platform.h"
#include "server_address.h"
#include "startup.h"

#ifndef QUANDEL_DEFAULT_SERVER
#define QUANDEL_DEFAULT_SERVER "http://localhost:8080"
#endif
// Development builds load the web app from the local development server instead of the table.
#ifndef QUANDEL_DESKTOP_DEV_URL
#define QUANDEL_DESKTOP_DEV_URL ""
#endif

namespace {

using namespace quandel::desktop;

#ifdef QUANDEL_DESKTOP_TEST_HOOKS
// Test builds only: the end-to-end test injects a probe script and reads what it reports.
void addTestHooks(StartupOptions& options, Platform& platform) {
  const char* scriptPath = std::getenv("QUANDEL_DESKTOP_TEST_SCRIPT");
  if (!scriptPath) return;
  std::ifstream in(scriptPath);
  std::stringstream source;
  source << in.rdbuf();
  options.extraScripts.push_back({source.str(), false});
  options.adjustContext = [](AppContext& context) {
    context.permissions.allow("main", "quandel_test|report");
    context.permissions.allow("main", "quandel_test|minimize");
    context.permissions.allow("main", "quandel_test|close");
  };
  options.mockCaptureDevices = true;
  const char* logPath = std::getenv("QUANDEL_DESKTOP_TEST_LOG");
  const std::string log = logPath ? logPath : "/dev/stdout";
  options.addCommands = [&platform, log](CommandRouter& router) {
    router.add("quandel_test|report", [log](const nlohmann::json& args, auto reply) {
      static std::mutex mutex;
      std::lock_guard lock(mutex);
      std::ofstream(log, std::ios::app) << args.dump() << std::endl;
      reply(CommandResult::success(true));
    });
    router.add("quandel_test|minimize", [&platform](const nlohmann::json&, auto reply) {
      if (Window* window = platform.findWindow("main")) window->minimize();
      reply(CommandResult::success(true));
    });
    router.add("quandel_test|close", [&platform](const nlohmann::json&, auto reply) {
      reply(CommandResult::success(true));
      platform.dispatch([&platform] {
        if (Window* window = platform.findWindow("main")) window->close();
      });
    });
  };
}
#endif

// The compiled-in server address, or for one start the one in QUANDEL_DESKTOP_SERVER (a developer's
// local server on another port).
std::string defaultServer() {
  const char* chosen = std::getenv("QUANDEL_DESKTOP_SERVER");
  if (chosen && *chosen) {
    if (auto address = parseServerAddress(chosen)) return *address;
    std::cerr << "quandel-desktop: QUANDEL_DESKTOP_SERVER ist keine http- oder https-Adresse; "
                 "es gilt "
              << QUANDEL_DEFAULT_SERVER << "\n";
  }
  return QUANDEL_DEFAULT_SERVER;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view argument = argc > 1 ? argv[1] : "";
  if (argument == "--version") {
    std::cout << "Quandel " << hostVersion() << "\n";
    return 0;
  }
  if (!argument.empty()) {
    std::cerr << "Aufruf: quandel-desktop [--version]\n";
    return 2;
  }
  GtkPlatform platform("Quandel");
  StartupOptions options;
  options.developmentUrl = QUANDEL_DESKTOP_DEV_URL;
  // The development server hands /api on to the local server, so the page keeps to its own
  // origin: an empty default lets the web app's development build choose it.
  if (options.developmentUrl.empty()) options.defaultServerUrl = defaultServer();
  options.bundleIcons = &bundleIconTable();
  options.errors = &std::cerr;
  if (std::getenv("QUANDEL_DESKTOP_DEBUG")) {
    options.debugLog = [](const std::string& line) { std::cerr << "debug: " << line << "\n"; };
  }
  if (std::getenv("QUANDEL_DESKTOP_REPORT_READY")) {
    options.onPageLoaded = [](double ms) {
      std::cerr << "quandel-desktop: page loaded after " << ms << " ms" << std::endl;
    };
  }
  if (options.developmentUrl.empty() && embeddedAssetTable().entries.size() > 0 &&
      embeddedAssetTable().sourceDescription.find("fixture") != std::string_view::npos) {
    std::cerr << "quandel-desktop: built without web/dist, showing the placeholder page\n";
  }
  if (!options.developmentUrl.empty()) {
    std::cerr << "quandel-desktop: Entwicklungs-Build, die Seiten kommen von "
              << options.developmentUrl << "\n";
  }
#ifdef QUANDEL_DESKTOP_TEST_HOOKS
  addTestHooks(options, platform);
#endif
  return runDesktopHost(platform, embeddedAssetTable(), options);
}
