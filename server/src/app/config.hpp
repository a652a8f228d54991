// Server configuration from command-line flags and QUANDEL_* environment variables. There is no
// configuration file; flags win over the environment.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quandel::app {

// The desktop host's private origin; always allowed.
inline constexpr const char* kDesktopOrigin = "app://main";

struct Config {
  std::uint16_t port = 8080;
  std::string bindAddress = "0.0.0.0";
  std::string dataDir = "./data";
  std::string databaseUrl;  // empty: SQLite file in the data directory; postgres://... : PostgreSQL
  std::string publicUrl;    // base address used in links (mails, invitations); no trailing slash
  std::vector<std::string> allowedOrigins;  // always contains kDesktopOrigin
  std::string webRoot = "web/dist";
  std::chrono::milliseconds sseHeartbeat{15000};
  unsigned ioThreads = 0;      // 0: half the cores, at least one
  unsigned workerThreads = 0;  // 0: a few per core
  bool accessLog = true;
  // Named switches (QUANDEL_FLAGS=a,b or --flag a), e.g. "test" to allow test-only settings.
  std::set<std::string> flags;

  bool hasFlag(const std::string& name) const { return flags.count(name) > 0; }
  // "postgres" or "sqlite", by the database address.
  std::string databaseKind() const;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
EnvLookup processEnvironment();

// Reads flags (`--port 8081` or `--port=8081`) over the environment. Answers the configuration or a
// German error message for the operator.
std::variant<Config, std::string> parseConfig(const std::vector<std::string>& args,
                                              const EnvLookup& env);

}  // namespace quandel::app
