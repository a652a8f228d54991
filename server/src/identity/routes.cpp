/*
 * Keeps one identity Env per AppContext in a process-wide map guarded by a mutex. envFor builds
 * the Env on first use, or rebuilds it when the context's store has changed. registerRoutes gives
 * the Env to a Registrar for every route group. The context-based authenticate adapts the sign-in
 * check for other modules, and releaseEnv removes the map entry. Routes already registered keep
 * their own shared_ptr to the Env.
 */
#include "identity/routes.hpp"

#include <map>
#include <mutex>

#include "app/secrets.hpp"
#include "identity/input.hpp"
#include "identity/routes_internal.hpp"

namespace quandel::identity {

namespace {
// Function-local statics are created on the first call.
std::mutex& envsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<app::AppContext*, std::shared_ptr<Env>>& envs() {
  static std::map<app::AppContext*, std::shared_ptr<Env>> map;
  return map;
}
}  // namespace

std::shared_ptr<Env> envFor(app::AppContext& context) {
  std::lock_guard lock(envsMutex());
  auto& env = envs()[&context];
  // A store change creates a fresh Env with new keys, URL, clock and watch. An old Env stays alive
  // only through the routes that still hold it.
  if (!env || env->store != context.store) {
    env = std::make_shared<Env>();
    env->store = context.store;
    const auto& s = context.secrets;
    env->signingKey.assign(reinterpret_cast<const char*>(s.tokenKey.data()), s.tokenKey.size());
    env->secretKey.assign(reinterpret_cast<const char*>(s.secretKey.data()), s.secretKey.size());
    env->publicUrl = context.config.publicUrl;
    while (!env->publicUrl.empty() && env->publicUrl.back() == '/') env->publicUrl.pop_back();
    if (env->publicUrl.empty()) {
      env->publicUrl = "http://localhost:" + std::to_string(context.config.port);
    }
    env->signupOpen = !context.config.hasFlag("signup-closed");
    if (env->store) {
      // Identity changes on the store empty the session cache. The subscription is kept in
      // env->changes, and it captures a pointer into that same Env.
      env->changes = env->store->watch(store::kIdentityTopic,
                                       [sessions = &env->sessions] { sessions->invalidate(); });
    }
    auto now = context.now;
    // The clock reads context.now and converts it to milliseconds since the epoch.
    env->clock.setSource([now] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch())
          .count();
    });
  }
  return env;
}

std::variant<Principal, http::Response> authenticate(http::Request& request,
                                                     app::AppContext& context) {
  auto env = envFor(context);
  try {
    return authenticate(request, *env);
  } catch (const std::exception&) {
    // The bare throw inside guarded rethrows the exception still being handled, so it maps to the
    // same 409 or 500 answer that route handlers give.
    return guarded([]() -> http::Response { throw; });
  }
}

void releaseEnv(app::AppContext& context) {
  std::lock_guard lock(envsMutex());
  envs().erase(&context);
}

void sessionsChanged(app::AppContext& context) { envFor(context)->sessions.invalidate(); }

void registerRoutes(http::Router& router, app::AppContext& context) {
  Registrar r(router, envFor(context));
  addLoginRoutes(r);
  addTwoFactorRoutes(r);
  addSignupRoutes(r);
  addInviteRoutes(r);
  addSpaceRoutes(r);
  addProfileRoutes(r);
  addMemberRoutes(r);
}

}  // namespace quandel::identity
