#include <gtest/gtest.h>

#include "command_router.h"
#include "fake_platform.h"
#include "notification_commands.h"

namespace {

using namespace quandel::desktop;
using nlohmann::json;

struct Sent {
  std::uint32_t channel;
  json payload;
};

class NotificationCommands : public ::testing::Test {
 protected:
  NotificationCommands()
      : permissions(CommandPermissions::standard()),
        router(permissions),
        center([this](std::uint32_t channel, const json& payload) {
          sent.push_back({channel, payload});
        }) {
    addNotificationCommands(router, center, backend);
  }

  CommandResult call(const std::string& command, const json& args,
                     const std::string& label = "main") {
    CommandResult result = CommandResult::failure("no reply");
    router.handle(label, json{{"cmd", command}, {"args", args}, {"options", json::object()}}.dump(),
                  [&](CommandResult r) { result = std::move(r); });
    return result;
  }

  CommandPermissions permissions;
  CommandRouter router;
  fakes::FakeNotifications backend;
  NotificationCenter center;
  std::vector<Sent> sent;
};

TEST_F(NotificationCommands, AllowsOnlyTheNotificationCommandsOfTheMainWindow) {
  struct Case {
    const char* command;
    const char* label;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:notification|is_permission_granted", "main", true},
      {"plugin:notification|request_permission", "main", true},
      {"plugin:notification|is_permission_granted", "settings", false},
      {"plugin:notification|get_active", "main", false},
      {"plugin:fs|read_file", "main", false},
      {"plugin:shell|open", "main", false},
      {"plugin:notification|", "main", false},
  };
  for (const auto& c : cases) {
    const CommandResult r = call(c.command, json::object(), c.label);
    EXPECT_EQ(r.ok, c.allowed) << c.command << " in " << c.label;
    if (!c.allowed) {
      EXPECT_NE(r.error.find("nicht erlaubt"), std::string::npos) << r.error;
    }
  }
}

TEST_F(NotificationCommands, RefusesMalformedMessages) {
  for (const char* message : {"", "null", "[]", "{\"cmd\":42}", "{\"args\":{}}", "{\"cmd\":"}) {
    CommandResult result;
    router.handle("main", message, [&](CommandResult r) { result = std::move(r); });
    EXPECT_FALSE(result.ok) << message;
    EXPECT_EQ(result.error, "Ungültige Nachricht an das Quandel-Programm.") << message;
  }
}

TEST_F(NotificationCommands, AnswersPermissionsAsGranted) {
  EXPECT_EQ(call("plugin:notification|is_permission_granted", {}).value, json(true));
  EXPECT_EQ(call("plugin:notification|request_permission", {}).value, json("granted"));
}

TEST_F(NotificationCommands, ShowsNotificationsAndReportsFailures) {
  const json options = {
      {"id", 3}, {"title", "Frist"}, {"body", "Morgen"}, {"extra", {{"url", "/fristenbuch"}}}};
  EXPECT_TRUE(call("plugin:notification|notify", {{"options", options}}).ok);
  ASSERT_EQ(backend.shown.size(), 1u);
  EXPECT_EQ(backend.shown[0], options);

  EXPECT_FALSE(call("plugin:notification|notify", {{"options", {{"body", "ohne Titel"}}}}).ok);
  EXPECT_FALSE(call("plugin:notification|notify", {{"options", {{"title", 5}}}}).ok);
  EXPECT_EQ(backend.shown.size(), 1u);

  backend.failWith = "kein Benachrichtigungsdienst";
  const CommandResult failed = call("plugin:notification|notify", {{"options", {{"title", "x"}}}});
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("kein Benachrichtigungsdienst"), std::string::npos);
}

TEST_F(NotificationCommands, DeliversActivationsToListenersInIndexOrderUntilRemoved) {
  ASSERT_TRUE(call("plugin:notification|register_listener",
                   {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:42"}})
                  .ok);
  ASSERT_TRUE(call("plugin:notification|registerListener",
                   {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:7"}})
                  .ok);
  ASSERT_TRUE(call("plugin:notification|register_listener",
                   {{"event", "somethingElse"}, {"handler", "__CHANNEL__:9"}})
                  .ok);
  int hooks = 0;
  center.onActivation([&] { ++hooks; });

  const json notification = {{"id", 1}, {"title", "Frist"}, {"extra", {{"url", "/fristenbuch"}}}};
  center.activate("default", "", notification);
  center.activate("default", "", notification);
  ASSERT_TRUE(
      call("plugin:notification|remove_listener", {{"event", "actionPerformed"}, {"channelId", 42}})
          .ok);
  center.activate("default", "", notification);

  const json event = {{"actionId", "default"}, {"inputValue", ""}, {"notification", notification}};
  std::vector<std::pair<std::uint32_t, std::uint64_t>> deliveries;
  for (const auto& s : sent) {
    EXPECT_EQ(s.payload["message"], event);
    deliveries.emplace_back(s.channel, s.payload["index"].get<std::uint64_t>());
  }
  EXPECT_EQ(deliveries, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{
                            {42, 0}, {7, 0}, {42, 1}, {7, 1}, {7, 2}}));
  EXPECT_EQ(hooks, 3);
}

TEST(ChannelReference, ParsesOnlyWellFormedReferences) {
  const std::pair<json, std::optional<std::uint32_t>> cases[] = {
      {"__CHANNEL__:42", 42u},
      {"__CHANNEL__:4294967295", 4294967295u},
      {17, 17u},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:4x", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__CHANNEL__:4294967296", std::nullopt},
      {"42", std::nullopt},
      {-3, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(parseChannelReference(value), expected) << value;
}

}  // namespace
