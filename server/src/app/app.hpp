// The assembled server: keys, store, event hub, routes and the HTTP server around them. main() and
// the tests build it the same way; tests may add routes before start().
#pragma once

#include <cstdint>
#include <memory>

#include "app/config.hpp"
#include "app/context.hpp"
#include "app/cors.hpp"
#include "app/static_files.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "sse/hub.hpp"

namespace quandel::app {

class App {
 public:
  // Loads the keys, opens the store and registers every endpoint. Throws std::runtime_error with a
  // German message when something needed is missing.
  explicit App(Config config, const EnvLookup& env = processEnvironment());
  ~App();

  http::Router& router() { return router_; }
  AppContext& context() { return context_; }
  sse::Hub& hub() { return hub_; }

  // Starts listening; answers the bound port.
  std::uint16_t start();
  // Graceful stop; safe to call twice.
  void stop();

 private:
  sse::Hub hub_;
  AppContext context_;
  http::Router router_;
  Cors cors_;
  StaticSite site_;
  std::unique_ptr<http::Server> server_;
};

}  // namespace quandel::app
