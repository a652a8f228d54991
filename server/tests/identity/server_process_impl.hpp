// Implementation of server_process.hpp, kept in a header so every test file can include it.
#pragma once

#include <stdexcept>

namespace quandel::testing {

// Each instance gets its own fresh database for the backend and keeps it for its whole lifetime,
// so a restart works on the same data.
inline ServerProcess::ServerProcess(Backend backend) : db_(freshDatabase(backend)) {}

inline ServerProcess::~ServerProcess() { stop(); }

// The configuration comes only from this map, never from the real environment; the web root points
// at the data directory.
inline void ServerProcess::start() {
  std::map<std::string, std::string> vars = {{"QUANDEL_DATA_DIR", db_.dataDir},
                                             {"QUANDEL_FLAGS", "test"},
                                             {"QUANDEL_WEB_ROOT", db_.dataDir}};
  if (!db_.databaseUrl.empty()) vars["QUANDEL_DATABASE_URL"] = db_.databaseUrl;
  app::EnvLookup lookup = [vars](const std::string& key) -> std::optional<std::string> {
    auto it = vars.find(key);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  auto config = app::parseConfig({}, lookup);
  // parseConfig answers either an error text or a Config; an error becomes an exception before
  // app_ is replaced.
  if (auto* message = std::get_if<std::string>(&config)) throw std::runtime_error(*message);
  app_ = std::make_unique<app::App>(std::get<app::Config>(config), lookup);
}

// Only the App is destroyed; db_ remains, so a later start() builds a new App on the same data.
inline void ServerProcess::stop() { app_.reset(); }

inline HttpAnswer ServerProcess::call(const std::string& method, const std::string& path,
                                      const nlohmann::json& body, const std::string& token,
                                      const std::map<std::string, std::string>& headers) {
  http::Request req;
  req.method = method;
  req.target = path;
  req.path = path;
  req.remoteIp = "127.0.0.1";
  req.headers["accept"] = "application/json";
  if (!token.empty()) req.headers["authorization"] = "Bearer " + token;
  // A null body sends neither a content-type nor a body; an empty object is still sent as {}.
  if (!body.is_null()) {
    req.headers["content-type"] = "application/json";
    req.body = body.dump();
  }
  // Extra headers are applied last and so override accept, authorization and content-type.
  for (const auto& [k, v] : headers) req.headers[k] = v;
  auto match = app_->router().match(method, path);
  HttpAnswer answer;
  // With no handler the answer is 405 when the path exists for other methods and 404 otherwise,
  // with no body.
  if (!match.route || !match.route->handler) {
    answer.status = match.allowed.empty() ? 404 : 405;
    return answer;
  }
  req.params = match.params;
  auto res = match.route->handler(req);
  answer.status = res.status;
  answer.raw = res.body;
  for (const auto& [k, v] : res.headers) {
    std::string name = k;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = v;
  }
  // Parsed without throwing; an empty or non-JSON body becomes null, while raw keeps the text.
  answer.body = nlohmann::json::parse(answer.raw, nullptr, false);
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

}  // namespace quandel::testing
