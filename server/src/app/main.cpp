// quandel-server: reads the configuration, assembles the server and runs until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "util/log.hpp"

int main(int argc, char** argv) {
  // Blocked before any thread starts, so every thread inherits the mask and only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = quandel::app::parseConfig(args, quandel::app::processEnvironment());
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "quandel-server: %s\n", error->c_str());
    return 2;
  }
  const auto& config = std::get<quandel::app::Config>(parsed);

  try {
    quandel::app::App app(config);
    auto port = app.start();
    quandel::util::logInfo("listening", {{"port", port},
                                         {"database", config.databaseKind()},
                                         {"webRoot", config.webRoot}});
    int received = 0;
    sigwait(&signals, &received);
    quandel::util::logInfo("stopping", {{"signal", received == SIGTERM ? "SIGTERM" : "SIGINT"}});
    app.stop();
    quandel::util::logInfo("stopped");  // also writes the access lines still batched
  } catch (const std::exception& e) {
    quandel::util::logError("start failed", {{"error", e.what()}});
    std::fprintf(stderr, "quandel-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
