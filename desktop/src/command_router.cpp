/*
 * Dispatches page messages. handle parses the JSON and requires a string "cmd" that is both
 * granted to the window and registered through add, then passes "args" (an empty object when
 * absent) and the reply callback to the handler. Each failure, including a std::exception thrown
 * by the handler, reaches the page as a failure reply.
 */
#include "command_router.h"

namespace quandel::desktop {

std::string CommandResult::toReply() const {
  nlohmann::json reply = ok ? nlohmann::json{{"ok", true}, {"value", value}}
                            : nlohmann::json{{"ok", false}, {"error", error}};
  // The replace error handler substitutes invalid UTF-8 instead of letting dump throw.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

CommandRouter::CommandRouter(const CommandPermissions& permissions) : permissions_(permissions) {}

void CommandRouter::add(std::string command, Handler handler) {
  // Adding a command again replaces its handler.
  handlers_[std::move(command)] = std::move(handler);
}

void CommandRouter::handle(std::string_view windowLabel, std::string_view message,
                           Reply reply) const {
  const auto parsed = nlohmann::json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") ||
      !parsed["cmd"].is_string()) {
    reply(CommandResult::failure("Ungültige Nachricht an das Quandel-Programm."));
    return;
  }
  const std::string command = parsed["cmd"];
  const auto handler = handlers_.find(command);
  if (!permissions_.allows(windowLabel, command) || handler == handlers_.end()) {
    reply(CommandResult::failure("Der Befehl „" + command + "“ ist in Quandel nicht erlaubt."));
    return;
  }
  const nlohmann::json args = parsed.contains("args") ? parsed["args"] : nlohmann::json::object();
  try {
    handler->second(args, reply);
  } catch (const std::exception& e) {
    reply(CommandResult::failure(std::string("Der Befehl ist fehlgeschlagen: ") + e.what()));
  }
}

}  // namespace quandel::desktop
