#pragma once
// Dispatches page commands from the bridge: checks the window's grant, parses the arguments and
// hands the command to its handler. Every refusal reaches the page as a rejected promise.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command_permissions.h"

namespace quandel::desktop {

struct CommandResult {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static CommandResult success(nlohmann::json value = nullptr) {
    return {true, std::move(value), {}};
  }
  static CommandResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
  // The JSON text the bridge script expects: {ok, value} or {ok, error}.
  std::string toReply() const;
};

class CommandRouter {
 public:
  using Reply = std::function<void(CommandResult)>;
  using Handler = std::function<void(const nlohmann::json& args, Reply reply)>;

  explicit CommandRouter(const CommandPermissions& permissions);

  void add(std::string command, Handler handler);
  // `message` is the bridge's JSON text {cmd, args, options}.
  void handle(std::string_view windowLabel, std::string_view message, Reply reply) const;

 private:
  const CommandPermissions& permissions_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace quandel::desktop
