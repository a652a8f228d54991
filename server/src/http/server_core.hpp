// Internals shared by the server and its connections.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/server.hpp"

namespace quandel::http {

class Connection;

struct Server::Core {
  Core(const Router& r, ServerOptions o, ServerHooks h)
      : router(r),
        options(std::move(o)),
        hooks(std::move(h)),
        io(static_cast<int>(options.ioThreads)),
        acceptor(io),
        workers(options.workerThreads) {}

  const Router& router;
  const ServerOptions options;
  const ServerHooks hooks;
  // Declared before the io context: connections still queued in it unregister when it is destroyed.
  mutable std::mutex connectionsMutex;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::thread_pool workers;
  std::vector<std::thread> ioThreads;
  std::atomic<std::size_t> queued{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> stopped{false};
  std::uint16_t port = 0;
  bool started = false;

  void registerConnection(const std::shared_ptr<Connection>& c);
  void unregisterConnection(Connection* c);
  std::size_t connectionCount() const;
};

}  // namespace quandel::http
