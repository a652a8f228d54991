#pragma once
// The notification commands the page may call: notify, permissions and listeners.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "command_router.h"
#include "notification_center.h"
#include "platform/platform.h"

namespace quandel::desktop {

// "__CHANNEL__:<id>" → id; nullopt for anything else.
std::optional<std::uint32_t> parseChannelReference(const nlohmann::json& value);

void addNotificationCommands(CommandRouter& router, NotificationCenter& center,
                             NotificationBackend& backend);

}  // namespace quandel::desktop
