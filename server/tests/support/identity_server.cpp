/*
 * Drives a server in this process over HTTP for identity tests. ServerProcess keeps one
 * FreshDatabase for its whole life. Each start builds a new InProcessServer on that data directory
 * and database URL, plus a new HttpClient on its port. call turns JSON and a bearer token into
 * headers for callRaw, which sends the request and wraps the reply. call, pinClock and outbox need
 * start to have run first, since they use client_ and server_.
 */
#include "support/identity_server.hpp"

#include "identity/routes.hpp"

namespace quandel::testing {

// Both accessors return an empty string when the body is not an object with an "error" key, or
// when that entry lacks the field.
std::string HttpAnswer::errorCode() const {
  if (!body.is_object() || !body.contains("error")) return "";
  return body["error"].value("code", "");
}

std::string HttpAnswer::errorMessage() const {
  if (!body.is_object() || !body.contains("error")) return "";
  return body["error"].value("message", "");
}

ServerProcess::ServerProcess(Backend backend) : db_(freshDatabase(backend)) {}

ServerProcess::~ServerProcess() { stop(); }

void ServerProcess::start() {
  EnvMap env = {{"QUANDEL_DATA_DIR", db_.dataDir},
                {"QUANDEL_WEB_ROOT", db_.dataDir + "/no-web-root"}};
  // SQLite runs leave the URL empty, so only PostgreSQL runs set QUANDEL_DATABASE_URL.
  if (!db_.databaseUrl.empty()) env["QUANDEL_DATABASE_URL"] = db_.databaseUrl;
  server_ = std::make_unique<InProcessServer>(env);
  client_ = std::make_unique<HttpClient>(server_->port());
}

void ServerProcess::stop() {
  // The client goes first, so its socket closes before the server it talks to stops.
  client_.reset();
  server_.reset();
}

HttpAnswer ServerProcess::call(const std::string& method, const std::string& path,
                               const nlohmann::json& body, const std::string& token,
                               const std::map<std::string, std::string>& headers) {
  // Defaults are filled in first and caller headers assigned after, so a caller's Authorization or
  // Content-Type replaces the default. Keys are case-sensitive, so "content-type" would be sent as
  // a second header.
  std::map<std::string, std::string> all = {{"Accept", "application/json"}};
  if (!token.empty()) all["Authorization"] = "Bearer " + token;
  if (!body.is_null()) all["Content-Type"] = "application/json";
  for (const auto& [k, v] : headers) all[k] = v;
  return callRaw(method, path, body.is_null() ? std::string() : body.dump(), all);
}

HttpAnswer ServerProcess::callRaw(const std::string& method, const std::string& path,
                                  const std::string& body,
                                  const std::map<std::string, std::string>& headers) {
  HeaderList list(headers.begin(), headers.end());
  auto response = client_->request(method, path, body, list);
  HttpAnswer answer;
  answer.status = response.status;
  answer.raw = response.body;
  answer.headers = response.headers;
  // An empty or non-JSON body becomes JSON null instead of an exception; raw keeps the exact text.
  answer.body = nlohmann::json::parse(answer.raw, nullptr, false);
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

void ServerProcess::pinClock(std::int64_t ms) {
  identity::envFor(server_->app().context())->clock.pin(ms);
}

nlohmann::json ServerProcess::outbox() {
  return server_->app().context().store->read([](store::Tx& tx) {
    auto items = nlohmann::json::array();
    // Rows come oldest first by created_at, and the five columns map by position onto the JSON
    // keys.
    for (const auto& row : tx.query("SELECT to_addr, kind, subject, body, tenant_id FROM "
                                    "mail_outbox ORDER BY created_at")) {
      items.push_back({{"to", row.text(0)},
                       {"kind", row.text(1)},
                       {"subject", row.text(2)},
                       {"body", row.text(3)},
                       {"tenantId", row.text(4)}});
    }
    return items;
  });
}

}  // namespace quandel::testing
