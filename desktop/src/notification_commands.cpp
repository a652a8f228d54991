/*
 * Registers the notification commands the page calls on the router. notify checks for a title and
 * hands the options to the platform backend. The two permission commands always answer granted.
 * The listener commands turn an event name and a channel reference into entries in the
 * NotificationCenter. parseChannelReference accepts a channel either as a plain integer or as
 * "__CHANNEL__:<id>" text.
 */
#include "notification_commands.h"

#include <charconv>
#include <string>

namespace quandel::desktop {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Yields the field only when args is an object and the field holds a string; any other shape gives
// nullopt.
std::optional<std::string> stringField(const nlohmann::json& args, const char* name) {
  if (!args.is_object() || !args.contains(name) || !args[name].is_string()) return std::nullopt;
  return args[name].get<std::string>();
}

}  // namespace

std::optional<std::uint32_t> parseChannelReference(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // Integers outside the uint32 range, such as -1 or 4294967296, are refused rather than
    // wrapped.
    if (number < 0 || number > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(number);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = value;
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  const char* first = text.data() + kChannelPrefix.size();
  const char* last = text.data() + text.size();
  std::uint32_t id = 0;
  // from_chars takes only decimal digits, with no sign or spaces. "__CHANNEL__:42" gives 42, while
  // "__CHANNEL__:42x" stops at 'x' and fails the end check.
  const auto [end, ec] = std::from_chars(first, last, id);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return id;
}

void addNotificationCommands(CommandRouter& router, NotificationCenter& center,
                             NotificationBackend& backend) {
  // The backend and the center are captured by reference, so both must outlive the router.
  router.add("plugin:notification|notify", [&backend](const nlohmann::json& args, auto reply) {
    // The options may arrive wrapped as {options: {...}} or as the args object itself.
    const nlohmann::json& options =
        args.is_object() && args.contains("options") && args["options"].is_object()
            ? args["options"]
            : args;
    if (!options.is_object() || !options.contains("title") || !options["title"].is_string()) {
      reply(CommandResult::failure("Die Benachrichtigung braucht einen Titel."));
      return;
    }
    // The reply is copied into the completion callback because the backend may finish later, on
    // another thread.
    backend.show(options, [reply](std::optional<std::string> error) {
      reply(error ? CommandResult::failure("Die Benachrichtigung konnte nicht angezeigt werden: " +
                                           *error)
                  : CommandResult::success(nullptr));
    });
  });

  // Desktop notifications on this platform need no consent: the host counts as granted.
  router.add("plugin:notification|is_permission_granted",
             [](const nlohmann::json&, auto reply) { reply(CommandResult::success(true)); });
  router.add("plugin:notification|request_permission",
             [](const nlohmann::json&, auto reply) { reply(CommandResult::success("granted")); });

  const auto registerListener = [&center](const nlohmann::json& args, CommandRouter::Reply reply) {
    const auto event = stringField(args, "event");
    const auto channel = args.is_object() && args.contains("handler")
                             ? parseChannelReference(args["handler"])
                             : std::nullopt;
    // An empty event name is refused here, although remove_listener accepts one.
    if (!event || event->empty() || !channel) {
      reply(CommandResult::failure("Für einen Listener fehlen Ereignis oder Kanal."));
      return;
    }
    center.addListener(*event, *channel);
    reply(CommandResult::success(nullptr));
  };
  router.add("plugin:notification|register_listener", registerListener);
  // The same handler is registered under both spellings of the command name.
  router.add("plugin:notification|registerListener", registerListener);

  router.add("plugin:notification|remove_listener",
             [&center](const nlohmann::json& args, auto reply) {
               const auto event = stringField(args, "event");
               // Removal reads the channel from "channelId", not from "handler" as registration
               // does.
               const auto channel = args.is_object() && args.contains("channelId")
                                        ? parseChannelReference(args["channelId"])
                                        : std::nullopt;
               if (!event || !channel) {
                 reply(CommandResult::failure("Für einen Listener fehlen Ereignis oder Kanal."));
                 return;
               }
               // The result is ignored, so removing a listener that was never added still answers
               // success.
               center.removeListener(*event, *channel);
               reply(CommandResult::success(nullptr));
             });
}

}  // namespace quandel::desktop
