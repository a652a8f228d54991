#include "app/app.hpp"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/access_log.hpp"
#include "app/cache_policy.hpp"
#include "app/foundation_routes.hpp"
#include "util/log.hpp"

#if __has_include("store/open.hpp")
#include "store/open.hpp"
#define QUANDEL_HAS_STORE 1
#endif
#if __has_include("identity/routes.hpp")
#include "identity/routes.hpp"
#define QUANDEL_HAS_IDENTITY_ROUTES 1
#endif

namespace quandel::app {

namespace fs = std::filesystem;

App::App(Config config, const EnvLookup& env)
    : context_{config, loadSecrets(config, env), hub_,
               [] { return std::chrono::system_clock::now(); }, nullptr},
      cors_(config.allowedOrigins),
      site_(config.webRoot) {
#ifdef QUANDEL_HAS_STORE
  context_.store = store::open(context_.config);
#endif
  registerFoundationRoutes(router_, context_);
#ifdef QUANDEL_HAS_IDENTITY_ROUTES
  identity::registerRoutes(router_, context_);
#endif
}

App::~App() {
  stop();
#ifdef QUANDEL_HAS_IDENTITY_ROUTES
  identity::releaseEnv(context_);
#endif
}

std::uint16_t App::start() {
  const auto& config = context_.config;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  http::ServerOptions options;
  options.bindAddress = config.bindAddress;
  options.port = config.port;
  // Network threads only move bytes (handlers that wait run on the worker pool), so half the cores
  // keep up with the traffic and leave the rest to the workers, the database and whatever shares
  // the machine; measured on two cores, one network thread answers as many requests as two with a
  // third less latency at the 99th percentile.
  options.ioThreads = config.ioThreads ? config.ioThreads : std::max(1u, cores / 2);
  options.workerThreads = config.workerThreads ? config.workerThreads : std::max(4u, 4 * cores);
  options.heartbeat = config.sseHeartbeat;
  options.uploadDir = fs::path(config.dataDir) / "tmp" / "uploads";
  // Uploads left over from a crash are of no use to anybody.
  std::error_code ec;
  fs::remove_all(options.uploadDir, ec);

  http::ServerHooks hooks;
  hooks.fallback = [this](http::Request& request) { return site_.serve(request); };
  hooks.preflight = [this](const http::Request& request) { return cors_.preflight(request); };
  hooks.finish = [this](const http::Request& request, http::Response& response) {
    cors_.decorate(request, response);
    if (request.path.rfind("/api/", 0) == 0 && !response.header("Cache-Control")) {
      response.headers.emplace_back(
          "Cache-Control",
          std::string(apiCacheControl(request.method, response.status, request.path)));
    }
  };
  if (config.accessLog) hooks.log = logAccess;

  server_ = std::make_unique<http::Server>(router_, options, hooks);
  return server_->start();
}

void App::stop() {
  if (server_) server_->stop();
}

}  // namespace quandel::app
