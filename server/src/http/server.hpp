// The HTTP/1.1 server: a few network threads run every connection asynchronously (keep-alive,
// streamed bodies, event streams without a thread each); handlers run on a bounded worker pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"
#include "http/router.hpp"

namespace quandel::http {

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0 picks a free port
  unsigned ioThreads = 1;
  unsigned workerThreads = 4;
  std::size_t maxQueuedJobs = 20000;  // beyond this, requests get 503 instead of waiting
  std::size_t maxFileBodyBytes = 50ull << 20;
  std::size_t maxJsonBodyBytes = 1ull << 20;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxUploadFieldBytes = 1ull << 20;  // all text fields of one upload together
  std::chrono::milliseconds heartbeat{15000};
  std::chrono::seconds idleTimeout{75};
  std::chrono::seconds shutdownGrace{10};
  std::filesystem::path uploadDir;  // temporary files of multipart uploads
};

struct AccessEntry {
  const Request& request;
  std::string_view routePattern;  // empty when no route took the request
  int status;
  std::chrono::microseconds duration;
};

struct ServerHooks {
  // Answers GET and HEAD requests outside /api/ that no route takes (the web app). Worker pool.
  Handler fallback;
  // Answers a CORS preflight, or nullopt when the request is not one.
  std::function<std::optional<Response>(const Request&)> preflight;
  // Adds headers to every answer, event streams included (CORS, security headers).
  std::function<void(const Request&, Response&)> finish;
  // One call per answered request.
  std::function<void(const AccessEntry&)> log;
};

class Server {
 public:
  Server(const Router& router, ServerOptions options, ServerHooks hooks);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds, starts the threads and answers the bound port. Throws when the port cannot be bound.
  std::uint16_t start();
  // Graceful stop: no new connections, idle connections and event streams end, running requests
  // finish (up to the grace time), then the threads are joined. Safe to call twice.
  void stop();

  std::uint16_t port() const;
  std::size_t openConnections() const;

  struct Core;

 private:
  std::unique_ptr<Core> core_;
};

}  // namespace quandel::http
