#pragma once
// Which page commands a window may run. Everything not granted here is refused.
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace quandel::desktop {

class CommandPermissions {
 public:
  // The grant of the application: the notification commands it uses, for the window "main".
  static CommandPermissions standard();

  void allow(std::string windowLabel, std::string command);
  bool allows(std::string_view windowLabel, std::string_view command) const;

 private:
  std::set<std::pair<std::string, std::string>, std::less<>> grants_;
};

}  // namespace quandel::desktop
