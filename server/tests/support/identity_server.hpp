// Starts the real server (keys, store, every route, the HTTP stack) on a free loopback port with
// its own data directory (and, for PostgreSQL, its own database), and calls it over HTTP like a
// client. The clock and the mail outbox are reached in-process: no route or setting of the server
// offers them, so a production server cannot be made to pin its time.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "store/test_backends.hpp"
#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace quandel::testing {

struct HttpAnswer {
  int status = 0;
  nlohmann::json body;  // null when the body is empty or not JSON
  std::string raw;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string errorCode() const;
  std::string errorMessage() const;
};

class ServerProcess {
 public:
  explicit ServerProcess(Backend backend);
  // A second instance on the database (and data directory, so the same keys) of another one.
  explicit ServerProcess(const FreshDatabase& database) : db_(database) {}
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts on the same database every time; a restart keeps the data and forgets the clock pin.
  void start();
  void stop();
  void restart() {
    stop();
    start();
  }
  std::uint16_t port() const { return server_->port(); }
  const FreshDatabase& database() const { return db_; }
  app::AppContext& context() { return server_->app().context(); }

  // One request on a kept-alive connection. A null body sends none; any other JSON value goes as
  // application/json. `headers` override the defaults (Accept, Authorization, Content-Type).
  HttpAnswer call(const std::string& method, const std::string& path,
                  const nlohmann::json& body = nullptr, const std::string& token = "",
                  const std::map<std::string, std::string>& headers = {});
  // The same with a body sent exactly as given.
  HttpAnswer callRaw(const std::string& method, const std::string& path, const std::string& body,
                     const std::map<std::string, std::string>& headers);

  void pinClock(std::int64_t ms);
  // The mails waiting in the outbox: [{to, kind, subject, body, tenantId}].
  nlohmann::json outbox();

 private:
  FreshDatabase db_;
  std::unique_ptr<InProcessServer> server_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace quandel::testing
