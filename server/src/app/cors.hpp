// Cross-origin access for the desktop host's private origin and the configured origins only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace quandel::app {

class Cors {
 public:
  explicit Cors(std::vector<std::string> allowedOrigins);

  bool allows(const std::string& origin) const;
  // The answer to a preflight (OPTIONS with Origin and Access-Control-Request-Method), or nullopt
  // when the request is none.
  std::optional<http::Response> preflight(const http::Request& request) const;
  // Adds the CORS headers to an answer for an allowed origin.
  void decorate(const http::Request& request, http::Response& response) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace quandel::app
