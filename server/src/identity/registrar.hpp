// Registers identity endpoints with their access rule and one error wrapper, so that no handler
// can forget the sign-in check or leak an internal error.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "http/router.hpp"
#include "identity/env.hpp"
#include "identity/session.hpp"

namespace quandel::identity {

using OpenHandler = std::function<http::Response(http::Request&, Env&)>;
using SignedInHandler = std::function<http::Response(http::Request&, Env&, const Principal&)>;

class Registrar {
 public:
  Registrar(http::Router& router, std::shared_ptr<Env> env)
      : router_(router), env_(std::move(env)) {}

  // No token needed (sign-in, sign-up, invitation preview).
  void open(const std::string& method, const std::string& pattern, OpenHandler handler,
            http::RouteOptions options = {});
  // Any signed-in member of the token's tenant.
  void signedIn(const std::string& method, const std::string& pattern, SignedInHandler handler,
                http::RouteOptions options = {});
  // A signed-in read whose handler needs nothing but the cached session: answered on the network
  // thread while the session is cached, on the worker pool otherwise.
  void signedInRead(const std::string& pattern, SignedInHandler handler);
  // Owners and admins of the token's tenant only.
  void admin(const std::string& method, const std::string& pattern, SignedInHandler handler,
             http::RouteOptions options = {});

 private:
  http::Router& router_;
  std::shared_ptr<Env> env_;
};

// Runs a handler and turns rejections, conflicts and failures into the error body.
http::Response guarded(const std::function<http::Response()>& run);

// A JSON answer with status 200.
inline http::Response ok(const nlohmann::json& body) { return http::Response::json(200, body); }

// The caller's address for per-IP limits.
std::string clientIp(const http::Request& req);

// Answers 429 unless the key still has attempts left in its window.
void limitOrReject(Env& env, const std::string& key, int limit, std::int64_t windowMs);

}  // namespace quandel::identity
