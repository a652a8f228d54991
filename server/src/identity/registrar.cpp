#include "identity/registrar.hpp"

#include "identity/input.hpp"
#include "util/log.hpp"

namespace quandel::identity {

http::Response guarded(const std::function<http::Response()>& run) {
  try {
    return run();
  } catch (const Reject& r) {
    return r.response;
  } catch (const store::ConflictError&) {
    return http::Response::error(409, "conflict",
                                 "Das gibt es schon oder wurde gerade geändert. Lade neu und "
                                 "versuche es noch einmal.");
  } catch (const std::exception& e) {
    util::logError("identity handler failed", {{"error", e.what()}});
    return http::Response::error(500, "internal",
                                 "Auf dem Server ist etwas schiefgelaufen. Versuche es gleich "
                                 "noch einmal.");
  }
}

void Registrar::open(const std::string& method, const std::string& pattern, OpenHandler handler,
                     http::RouteOptions options) {
  auto env = env_;
  router_.add(
      method, pattern,
      [env, handler](http::Request& req) { return guarded([&] { return handler(req, *env); }); },
      options);
}

void Registrar::signedIn(const std::string& method, const std::string& pattern,
                         SignedInHandler handler, http::RouteOptions options) {
  auto env = env_;
  router_.add(
      method, pattern,
      [env, handler](http::Request& req) {
        return guarded([&] {
          auto auth = authenticate(req, *env);
          if (auto* response = std::get_if<http::Response>(&auth)) return *response;
          return handler(req, *env, std::get<Principal>(auth));
        });
      },
      options);
}

void Registrar::admin(const std::string& method, const std::string& pattern,
                      SignedInHandler handler, http::RouteOptions options) {
  signedIn(
      method, pattern,
      [handler](http::Request& req, Env& env, const Principal& p) {
        if (!p.isAdmin()) {
          reject(403, "forbidden", "Das dürfen nur Inhaber und Admins Deiner Firma.");
        }
        return handler(req, env, p);
      },
      options);
}

std::string clientIp(const http::Request& req) {
  return req.remoteIp.empty() ? "unknown" : req.remoteIp;
}

void limitOrReject(Env& env, const std::string& key, int limit, std::int64_t windowMs) {
  if (!env.limiter.allow(key, limit, windowMs, env.clock.nowMs())) {
    reject(429, "rate_limited",
           "Zu viele Versuche. Warte ein paar Minuten und versuche es erneut.");
  }
}

}  // namespace quandel::identity
