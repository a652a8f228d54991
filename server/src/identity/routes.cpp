#include "identity/routes.hpp"

#include <map>
#include <mutex>

#include "app/secrets.hpp"
#include "identity/input.hpp"
#include "identity/routes_internal.hpp"

namespace quandel::identity {

std::shared_ptr<Env> envFor(app::AppContext& context) {
  static std::mutex mutex;
  static std::map<app::AppContext*, std::shared_ptr<Env>> envs;
  std::lock_guard lock(mutex);
  auto& env = envs[&context];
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
    env->testMode = context.config.hasFlag("test");
    env->signupOpen = !context.config.hasFlag("signup-closed");
    auto now = context.now;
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
    return guarded([]() -> http::Response { throw; });
  }
}

void addTestRoutes(Registrar& r) {
  // Pins the server's clock so tests can step through TOTP windows and lifetimes.
  r.open("POST", "/api/test/clock", [](http::Request& req, Env& env) {
    auto body = bodyObject(req);
    auto it = body.find("nowMs");
    if (it == body.end() || it->is_null()) {
      env.clock.unpin();
    } else if (it->is_number_integer() && it->get<std::int64_t>() > 0) {
      env.clock.pin(it->get<std::int64_t>());
    } else {
      reject(422, "invalid_field", "nowMs muss eine positive ganze Zahl sein.");
    }
    return ok({{"nowMs", env.clock.nowMs()}});
  });
  // The mail outbox, so tests can follow invitation and start-code mails.
  r.open("GET", "/api/test/outbox", [](http::Request&, Env& env) {
    return env.store->read([&](store::Tx& tx) {
      auto items = nlohmann::json::array();
      for (const auto& row :
           tx.query("SELECT to_addr, kind, subject, body, tenant_id FROM mail_outbox ORDER BY "
                    "created_at")) {
        items.push_back({{"to", row.text(0)},
                         {"kind", row.text(1)},
                         {"subject", row.text(2)},
                         {"body", row.text(3)},
                         {"tenantId", row.text(4)}});
      }
      return ok({{"items", items}});
    });
  });
}

void registerRoutes(http::Router& router, app::AppContext& context) {
  Registrar r(router, envFor(context));
  addLoginRoutes(r);
  addTwoFactorRoutes(r);
  addSignupRoutes(r);
  addInviteRoutes(r);
  addSpaceRoutes(r);
  addProfileRoutes(r);
  addMemberRoutes(r);
  if (envFor(context)->testMode) addTestRoutes(r);
}

}  // namespace quandel::identity
