/*
 * Runs the accept loop and the network threads and tracks open connections for a graceful stop.
 * Connections sit in a map from raw pointer to a weak pointer under connectionsMutex; stop locks
 * those weak pointers to shut the connections down, then polls connectionCount until the map
 * empties or the grace time ends, and only then stops the worker pool and the network threads.
 */
#include "http/server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <filesystem>

#include "http/connection.hpp"
#include "http/server_core.hpp"
#include "util/log.hpp"

namespace quandel::http {

namespace net = boost::asio;
using tcp = net::ip::tcp;

void Server::Core::registerConnection(const std::shared_ptr<Connection>& c) {
  std::lock_guard lock(connectionsMutex);
  // A weak pointer is stored, so the registry does not keep a connection alive.
  connections.emplace(c.get(), c);
}

void Server::Core::unregisterConnection(Connection* c) {
  std::lock_guard lock(connectionsMutex);
  connections.erase(c);
}

std::size_t Server::Core::connectionCount() const {
  std::lock_guard lock(connectionsMutex);
  return connections.size();
}

namespace {
void acceptNext(Server::Core* core) {
  core->acceptor.async_accept(
      core->nextIo(), [core](boost::system::error_code ec, tcp::socket socket) {
        // Closing the acceptor or setting stopping ends the loop, since no new accept is queued.
        if (!core->acceptor.is_open() || core->stopping) return;
        if (ec) {
          // Out of file descriptors or similar: wait a moment instead of spinning.
          auto timer = std::make_shared<net::steady_timer>(*core->contexts.front(),
                                                           std::chrono::milliseconds(50));
          // The handler holds the timer's shared_ptr, keeping the timer alive until it fires.
          timer->async_wait([core, timer](boost::system::error_code) { acceptNext(core); });
          return;
        }
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Connection>(std::move(socket), *core)->start();
        // The next accept is queued only after this one completes, so one accept is outstanding at
        // a time.
        acceptNext(core);
      });
}
}  // namespace

Server::Server(const Router& router, ServerOptions options, ServerHooks hooks)
    : core_(std::make_unique<Core>(router, std::move(options), std::move(hooks))) {}

Server::~Server() { stop(); }

std::uint16_t Server::start() {
  auto& core = *core_;
  if (!core.options.uploadDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(core.options.uploadDir, ec);
  }
  tcp::endpoint endpoint(net::ip::make_address(core.options.bindAddress), core.options.port);
  core.acceptor.open(endpoint.protocol());
  core.acceptor.set_option(net::socket_base::reuse_address(true));
  core.acceptor.bind(endpoint);
  core.acceptor.listen(net::socket_base::max_listen_connections);
  // With port 0 the system chose the port; it is read back so start returns the real one.
  core.port = core.acceptor.local_endpoint().port();
  core.started = true;
  // Queued before the threads start; the work guard keeps each context's run from returning while
  // it has nothing to do.
  acceptNext(&core);
  for (auto& context : core.contexts) {
    core.ioThreads.emplace_back([io = context.get()] {
      auto guard = net::make_work_guard(*io);
      io->run();
    });
  }
  return core.port;
}

void Server::stop() {
  auto& core = *core_;
  // exchange lets only the first call, including the destructor's, do the stop.
  if (core.stopped.exchange(true)) return;
  core.stopping = true;
  if (core.started) {
    // Posted to the first network context rather than closed from the calling thread, since an
    // asio acceptor may not be used from two threads at once.
    net::post(*core.contexts.front(), [&core] {
      boost::system::error_code ec;
      core.acceptor.close(ec);
    });
    std::vector<std::shared_ptr<Connection>> open;
    {
      std::lock_guard lock(core.connectionsMutex);
      for (auto& [ptr, weak] : core.connections) {
        if (auto c = weak.lock()) open.push_back(std::move(c));
      }
    }
    // Shut down outside the lock, which leaves connectionsMutex free for any unregisterConnection
    // call this triggers.
    for (auto& c : open) c->shutdown();
    open.clear();
    auto deadline = std::chrono::steady_clock::now() + core.options.shutdownGrace;
    while (core.connectionCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (core.connectionCount() > 0) {
      util::logInfo("shutdown grace time over", {{"connections", core.connectionCount()}});
    }
  }
  // Workers and network threads stop only after the wait, so requests still running can finish
  // within the grace time.
  core.workers.stop();
  core.workers.join();
  for (auto& context : core.contexts) context->stop();
  for (auto& t : core.ioThreads) t.join();
  core.ioThreads.clear();
}

std::uint16_t Server::port() const { return core_->port; }

std::size_t Server::openConnections() const { return core_->connectionCount(); }

}  // namespace quandel::http
