/*
 * Keeps a set of (window label, command) grants and answers exact-pair lookups. standard() grants
 * the six notification commands, each prefixed "plugin:notification|", to the window "main".
 * Granting a pair twice leaves one entry.
 */
#include "command_permissions.h"

#include <array>

namespace quandel::desktop {

CommandPermissions CommandPermissions::standard() {
  static constexpr std::array<std::string_view, 6> kNotificationCommands{
      "notify",           "request_permission", "is_permission_granted", "register_listener",
      "registerListener", "remove_listener",
  };
  CommandPermissions permissions;
  for (auto command : kNotificationCommands) {
    permissions.allow("main", "plugin:notification|" + std::string(command));
  }
  return permissions;
}

void CommandPermissions::allow(std::string windowLabel, std::string command) {
  grants_.emplace(std::move(windowLabel), std::move(command));
}

bool CommandPermissions::allows(std::string_view windowLabel, std::string_view command) const {
  return grants_.contains(std::pair<std::string, std::string>(windowLabel, command));
}

}  // namespace quandel::desktop
