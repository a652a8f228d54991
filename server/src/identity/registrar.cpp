/*
 * Binds identity handlers to the router with a fixed access rule. Every handler runs inside
 * guarded, which maps rejections, conflicts and other exceptions to error bodies. After any method
 * other than GET or HEAD, the cached sessions are invalidated. signedIn authenticates before the
 * handler runs, admin adds a role check on top of signedIn, and signedInRead adds a fast path that
 * answers from the cached session.
 */
#include "identity/registrar.hpp"

#include "identity/input.hpp"
#include "util/log.hpp"

namespace quandel::identity {

// The order of the catch clauses matters: Reject carries its own response, ConflictError becomes
// 409, and any other std::exception is logged and becomes 500. The exception text therefore
// reaches only the log, never the client.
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

namespace {
// Reads leave the sessions alone; after any other call (committed by now) cached sessions are read
// again, so that a sign-out, revocation or role change holds for the very next request.
bool changesState(const std::string& method) { return method != "GET" && method != "HEAD"; }
}  // namespace

void Registrar::open(const std::string& method, const std::string& pattern, OpenHandler handler,
                     http::RouteOptions options) {
  // The shared_ptr is copied into the route, so the Env lives as long as the route does.
  auto env = env_;
  const bool writes = changesState(method);
  router_.add(
      method, pattern,
      [env, handler, writes](http::Request& req) {
        auto response = guarded([&] { return handler(req, *env); });
        // Runs after guarded has returned, so after the handler's transaction has ended, and also
        // when the handler failed.
        if (writes) env->sessions.invalidate();
        return response;
      },
      options);
}

void Registrar::signedIn(const std::string& method, const std::string& pattern,
                         SignedInHandler handler, http::RouteOptions options) {
  auto env = env_;
  const bool writes = changesState(method);
  router_.add(
      method, pattern,
      [env, handler, writes](http::Request& req) {
        auto response = guarded([&] {
          auto auth = authenticate(req, *env);
          // A 401 or 403 from the check is sent as it is, without calling the handler.
          if (auto* refused = std::get_if<http::Response>(&auth)) return *refused;
          return handler(req, *env, std::get<Principal>(auth));
        });
        if (writes) env->sessions.invalidate();
        return response;
      },
      options);
}

void Registrar::signedInRead(const std::string& pattern, SignedInHandler handler) {
  auto env = env_;
  http::RouteOptions options;
  // On a cache miss, quickAnswer yields nullopt, and the router then uses the normal route
  // registered below.
  options.quickAnswer = [env, handler](http::Request& req) -> std::optional<http::Response> {
    auto auth = authenticateFromCache(req, *env);
    if (!auth) return std::nullopt;
    return guarded([&] {
      if (auto* refused = std::get_if<http::Response>(&*auth)) return *refused;
      return handler(req, *env, std::get<Principal>(*auth));
    });
  };
  // The same handler is also registered as a plain signed-in GET for the fallback.
  signedIn("GET", pattern, std::move(handler), std::move(options));
}

void Registrar::admin(const std::string& method, const std::string& pattern,
                      SignedInHandler handler, http::RouteOptions options) {
  signedIn(
      method, pattern,
      [handler](http::Request& req, Env& env, const Principal& p) {
        // This runs inside signedIn's guarded, so the thrown rejection becomes the 403 answer.
        if (!p.isAdmin()) {
          reject(403, "forbidden", "Das dürfen nur Inhaber und Admins Deiner Firma.");
        }
        return handler(req, env, p);
      },
      options);
}

std::string clientIp(const http::Request& req) {
  // Every request without a remote address shares the single "unknown" key for per-IP limits.
  return req.remoteIp.empty() ? "unknown" : req.remoteIp;
}

// Every call counts one attempt, including calls that are refused, because the limiter increments
// the count before comparing it.
void limitOrReject(Env& env, const std::string& key, int limit, std::int64_t windowMs) {
  if (!env.limiter.allow(key, limit, windowMs, env.clock.nowMs())) {
    reject(429, "rate_limited",
           "Zu viele Versuche. Warte ein paar Minuten und versuche es erneut.");
  }
}

}  // namespace quandel::identity
