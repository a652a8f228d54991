// What every endpoint module gets: configuration, keys, the event hub, the clock and the store.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/config.hpp"
#include "app/secrets.hpp"

namespace quandel::store {
class Store;
}
namespace quandel::sse {
class Hub;
}

namespace quandel::app {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct AppContext {
  Config config;
  Secrets secrets;
  sse::Hub& hub;
  // Replaceable in tests (token expiry, one-time codes).
  Clock now = [] { return std::chrono::system_clock::now(); };
  std::shared_ptr<store::Store> store;
};

}  // namespace quandel::app
