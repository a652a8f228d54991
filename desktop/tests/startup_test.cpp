#include "startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fake_platform.h"

namespace quandel::desktop {
const AssetTable& fixtureAssetTable();
}

namespace {

using namespace quandel::desktop;
using fakes::FakePlatform;
using fakes::FakeWindow;
using nlohmann::json;

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.windows["main"] = std::make_unique<FakeWindow>("main", true);
    options.defaultServerUrl = "http://localhost:8080/";
    options.errors = &errors;
  }

  FakeWindow& mainWindow() { return *platform.windows["main"]; }

  // Sends a bridge message from a page and returns the reply text.
  static std::string send(const HostServices& services, const std::string& label,
                          const json& message) {
    std::string answer;
    services.bridge(label, message.dump(), [&](std::string reply) { answer = std::move(reply); });
    return answer;
  }

  FakePlatform platform;
  StartupOptions options;
  std::ostringstream errors;
};

TEST_F(Startup, ToolkitFailureEndsWith101AndTheMessageOnStderrAndInTheLog) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("quandel-startup-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  platform.dataRoot = dir.string();
  platform.startError = "keine Anzeige";

  EXPECT_EQ(runDesktopHost(platform, fixtureAssetTable(), options), 101);
  EXPECT_EQ(errors.str(), "Quandel konnte nicht gestartet werden: keine Anzeige\n");
  std::ifstream log(dir / "de.quandel.desktop" / "quandel.log");
  std::string line;
  std::getline(log, line);
  EXPECT_TRUE(line.ends_with(" Quandel konnte nicht gestartet werden: keine Anzeige")) << line;
  std::filesystem::remove_all(dir);
}

TEST_F(Startup, InjectsBridgeThenShimWithTheServerAddressAndPlatformFlag) {
  std::vector<UserScript> scripts;
  platform.whileRunning = [&](const HostServices& services) { scripts = services.scripts; };
  options.extraScripts.push_back({"/* probe */", false});
  ASSERT_EQ(runDesktopHost(platform, fixtureAssetTable(), options), 0);

  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_NE(scripts[0].source.find("__VARNO_INTERNALS__"), std::string::npos);
  EXPECT_NE(scripts[0].source.find(R"("defaultServerUrl":"http://localhost:8080")"),
            std::string::npos);
  EXPECT_EQ(scripts[0].source.find("__QUANDEL_CONFIG__"), std::string::npos);
  EXPECT_NE(scripts[1].source.find("var isWindows = false;"), std::string::npos);
  EXPECT_TRUE(scripts[0].atDocumentStart && scripts[1].atDocumentStart);
  EXPECT_EQ(scripts[2].source, "/* probe */");
  EXPECT_EQ(notificationShimScript(true).find("__VARNO_WINDOWS__"), std::string::npos);
}

TEST_F(Startup, ActivationDeliversActionPerformedAndFocusesTheMinimisedWindow) {
  platform.whileRunning = [&](const HostServices& services) {
    const json registration = {
        {"cmd", "plugin:notification|register_listener"},
        {"args", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:314"}}}};
    EXPECT_EQ(send(services, "main", registration), R"({"ok":true,"value":null})");
    EXPECT_EQ(json::parse(send(services, "main",
                               {{"cmd", "plugin:notification|notify"},
                                {"args", {{"options", {{"id", 1}, {"title", "Frist"}}}}}}))["ok"],
              true);
    // A command outside the grant, and a known command from a window without a grant.
    EXPECT_EQ(json::parse(send(services, "main", {{"cmd", "plugin:fs|read_file"}}))["ok"], false);
    EXPECT_EQ(json::parse(send(services, "other", registration))["ok"], false);

    mainWindow().minimize();
    platform.backend.activated("default", platform.backend.shown.at(0));
    platform.drain();
  };
  ASSERT_EQ(runDesktopHost(platform, fixtureAssetTable(), options), 0);

  EXPECT_EQ(mainWindow().calls,
            (std::vector<std::string>{"minimize", "unminimize", "show", "focus"}));
  ASSERT_EQ(mainWindow().scripts.size(), 1u);
  const std::string& script = mainWindow().scripts[0];
  EXPECT_NE(script.find("__deliver(314,"), std::string::npos) << script;
  const auto payload =
      json::parse(script.substr(script.find(',') + 1, script.rfind(')') - script.find(',') - 1));
  EXPECT_EQ(payload, (json{{"index", 0},
                           {"message",
                            {{"actionId", "default"},
                             {"inputValue", ""},
                             {"notification", {{"id", 1}, {"title", "Frist"}}}}}}));
}

// A development build hands the page its own origin and no server address: the development
// server carries /api to the local server, so the page stays on one origin.
TEST_F(Startup, DevelopmentBuildBridgesTheDevelopmentServerOrRefusesToStart) {
  std::string bridge;
  platform.whileRunning = [&](const HostServices& services) {
    bridge = services.scripts[0].source;
  };
  options.defaultServerUrl = "";
  options.developmentUrl = "http://localhost:5173/";
  ASSERT_EQ(runDesktopHost(platform, fixtureAssetTable(), options), 0);
  EXPECT_NE(bridge.find(R"("origin":"http://localhost:5173")"), std::string::npos) << bridge;
  EXPECT_NE(bridge.find(R"("defaultServerUrl":"")"), std::string::npos) << bridge;

  bridge.clear();
  options.developmentUrl = "http://192.168.1.20:5173/";
  EXPECT_EQ(runDesktopHost(platform, fixtureAssetTable(), options), kStartupFailureStatus);
  EXPECT_TRUE(bridge.empty());
  EXPECT_NE(
      errors.str().find("http://192.168.1.20:5173/ ist keine http-Adresse auf diesem Rechner"),
      std::string::npos)
      << errors.str();
}

TEST_F(Startup, FocusHookSkipsWindowsWithoutABrowserView) {
  platform.windows["main"] = std::make_unique<FakeWindow>("main", false);
  focusMainWindow(platform);
  EXPECT_TRUE(mainWindow().calls.empty());
  platform.windows.clear();
  focusMainWindow(platform);  // no window at all: nothing happens
}

}  // namespace
