// The identity endpoints and the sign-in check every other endpoint module calls.
#pragma once

#include <memory>
#include <variant>

#include "app/context.hpp"
#include "http/message.hpp"
#include "http/router.hpp"
#include "identity/session.hpp"

namespace quandel::identity {

void registerRoutes(quandel::http::Router& router, quandel::app::AppContext& context);

// The signed-in principal of a request, or the answer to send instead: 401 for a missing, invalid,
// expired or revoked token (or a membership that no longer exists), 403 `setup_required` outside
// the setup allowlist. Every query of tenant data then filters by `principal.tenantId`.
std::variant<Principal, http::Response> authenticate(http::Request& request,
                                                     quandel::app::AppContext& context);

// Tells the sign-in check that sessions, memberships or roles changed outside the identity
// endpoints (after the change has committed), so the next request reads them again.
void sessionsChanged(quandel::app::AppContext& context);

// The identity state of this context (store, keys, clock, limits); created on first use.
std::shared_ptr<Env> envFor(quandel::app::AppContext& context);
// Drops the identity state of a context that goes away (its store connections and listener end
// once the routes holding it are gone too).
void releaseEnv(quandel::app::AppContext& context);

}  // namespace quandel::identity
