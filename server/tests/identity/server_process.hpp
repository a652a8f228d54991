// Builds the real server (keys, store, every route) with its own data directory (and, for
// PostgreSQL, its own database) and calls its routes the way the HTTP layer does.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.hpp"
#include "store/test_backends.hpp"

namespace quandel::testing {

struct HttpAnswer {
  int status = 0;
  nlohmann::json body;  // null when the body is empty or not JSON
  std::string raw;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string errorCode() const {
    return body.is_object() && body.contains("error") && body["error"].contains("code")
               ? body["error"]["code"].get<std::string>()
               : "";
  }
  std::string errorMessage() const {
    return body.is_object() && body.contains("error") && body["error"].contains("message")
               ? body["error"]["message"].get<std::string>()
               : "";
  }
};

class ServerProcess {
 public:
  explicit ServerProcess(Backend backend);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  void start();
  void stop();
  void restart() {
    stop();
    start();
  }

  HttpAnswer call(const std::string& method, const std::string& path,
                  const nlohmann::json& body = nullptr, const std::string& token = "",
                  const std::map<std::string, std::string>& headers = {});

 private:
  FreshDatabase db_;
  std::unique_ptr<app::App> app_;
};

}  // namespace quandel::testing

#include "identity/server_process_impl.hpp"
