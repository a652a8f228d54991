// Starts the Quandel server for tests: in this process on a thread (routes can be added before it
// starts), or as a child process of the real binary. Both use a throwaway data directory, listen on
// 127.0.0.1 on a free port, and are stopped at the end of the test.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "support/temp_dir.hpp"

namespace quandel::testing {

using EnvMap = std::map<std::string, std::string>;

// PostgreSQL address for tests (QUANDEL_TEST_PG_URL), when the test run started one.
std::optional<std::string> testPostgresUrl();

// A TCP port on 127.0.0.1 that was free a moment ago.
std::uint16_t freePort();

class InProcessServer {
 public:
  // `env` overrides the defaults (data directory, port 0, no access log, flag "test").
  // `setup` runs after the endpoints are registered and before the server starts.
  explicit InProcessServer(EnvMap env = {}, std::function<void(app::App&)> setup = {});
  ~InProcessServer();

  std::uint16_t port() const { return port_; }
  app::App& app() { return *app_; }
  const TempDir& dataDir() const { return dataDir_; }
  void stop();

 private:
  TempDir dataDir_;
  std::unique_ptr<app::App> app_;
  std::uint16_t port_ = 0;
};

class ChildServer {
 public:
  // Runs the quandel-server binary with a throwaway data directory, a free port and `env`; waits
  // until /api/health answers. stderr goes to `logPath()`.
  explicit ChildServer(EnvMap env = {}, std::vector<std::string> args = {});
  ~ChildServer();

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  const TempDir& dataDir() const { return dataDir_; }
  std::string logPath() const;
  std::string log() const;

  // Sends `signal` and waits up to `timeoutMs` for the exit; answers the exit status, or -1 when
  // it did not end in time (it is killed then).
  int stop(int signal, int timeoutMs = 15000);
  bool running() const { return pid_ > 0; }
  // Starts the binary again with the same settings, data directory and port (after stop()).
  void restart();

 private:
  void spawn();

  std::vector<std::string> envStrings_;
  std::vector<std::string> argStrings_;
  TempDir dataDir_;
  TempDir logDir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace quandel::testing
