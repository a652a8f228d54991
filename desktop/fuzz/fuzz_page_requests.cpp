// Everything the page can send the host: asset requests on the private origin and bridge
// messages. Neither may crash, hang or answer a missing module with the HTML page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "asset_server.h"
#include "command_router.h"
#include "notification_center.h"
#include "notification_commands.h"

namespace quandel::desktop {
const AssetTable& fixtureAssetTable();
}

namespace {

using namespace quandel::desktop;

class NullNotifications final : public NotificationBackend {
 public:
  void show(const nlohmann::json&, Done done) override { done(std::nullopt); }
  void setActivationHandler(Activated) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CommandPermissions permissions = CommandPermissions::standard();
  static NullNotifications backend;
  static NotificationCenter center([](std::uint32_t, const nlohmann::json&) {});
  static const CommandRouter router = [] {
    CommandRouter r(permissions);
    addNotificationCommands(r, center, backend);
    return r;
  }();
  static const AssetServer server(fixtureAssetTable(), {"app://main", "script-src 'self'"});

  const std::string input(reinterpret_cast<const char*>(data), size);
  const AssetResponse response = server.serve("app://main/" + input);
  if (response.status == 200 && response.servedPath == "/index.html") {
    const auto path = requestPath("app://main/" + input, "app://main");
    if (path && path->starts_with("/assets/") && path->find('.', 8) != std::string::npos &&
        path->find('/', 8) == std::string::npos) {
      __builtin_trap();  // a missing module must be a 404, never the page
    }
  }
  router.handle("main", input, [](CommandResult) {});
  center.activate("default", "", nlohmann::json::parse(input, nullptr, false));
  return 0;
}
