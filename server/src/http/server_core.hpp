// Internals shared by the server and its connections.
#pragma once

#include <algorithm>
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
        contexts(makeContexts(std::max(1u, options.ioThreads))),
        acceptor(*contexts.front()),
        workers(options.workerThreads) {}

  const Router& router;
  const ServerOptions options;
  const ServerHooks hooks;
  // Declared before the io contexts: connections still queued in them unregister when they are
  // destroyed.
  mutable std::mutex connectionsMutex;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
  // One context per network thread, each run by that thread alone: a connection stays on one
  // thread for its whole life and needs no strand, and the threads never contend for one queue.
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
  std::atomic<std::size_t> nextContext{0};
  boost::asio::ip::tcp::acceptor acceptor;  // on the first context
  boost::asio::thread_pool workers;
  std::vector<std::thread> ioThreads;
  std::atomic<std::size_t> queued{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> stopped{false};
  std::uint16_t port = 0;
  bool started = false;

  // The context of the next accepted connection, in turn.
  boost::asio::io_context& nextIo() {
    return *contexts[nextContext.fetch_add(1, std::memory_order_relaxed) % contexts.size()];
  }
  static std::vector<std::unique_ptr<boost::asio::io_context>> makeContexts(unsigned count) {
    std::vector<std::unique_ptr<boost::asio::io_context>> list;
    for (unsigned i = 0; i < count; ++i)
      list.push_back(std::make_unique<boost::asio::io_context>(1));
    return list;
  }

  void registerConnection(const std::shared_ptr<Connection>& c);
  void unregisterConnection(Connection* c);
  std::size_t connectionCount() const;
};

}  // namespace quandel::http
