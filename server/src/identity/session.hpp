// Sessions and the signed-in principal: issuing tokens, checking them on every request, and the
// sign-in answer the client stores.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "http/message.hpp"
#include "identity/env.hpp"
#include "identity/session_cache.hpp"

namespace quandel::identity {

struct Principal {
  std::string userId;
  std::string tenantId;
  std::string role;  // owner, admin, member, guest
  std::string sessionId;
  bool developer = false;
  bool mustSetup2fa = false;
  bool mustPairDevice = false;
  SessionCache::Facts facts;  // user and tenant as the session saw them
  bool setupPending() const { return mustSetup2fa || mustPairDevice; }
  bool isAdmin() const { return role == "owner" || role == "admin"; }
  bool canWrite() const { return role != "guest"; }
};

// {user, tenant, mustSetup2fa, mustPairDevice}: what GET /api/auth/me answers for a session.
nlohmann::json meAnswer(const SessionFacts& facts);

// Paths a signed-in user with pending setup may still call.
bool allowedDuringSetup(const std::string& method, const std::string& path);

// Checks the bearer token, its session (not revoked, not past its absolute lifetime) and the
// membership in the token's tenant on every call (from the session cache when nothing changed).
// Answers 401 for anything wrong with the sign-in and 403 `setup_required` outside the allowlist
// while setup is pending.
std::variant<Principal, http::Response> authenticate(const http::Request& req, Env& env);
// The same check without touching the database: nullopt when the session is not in the cache.
std::optional<std::variant<Principal, http::Response>> authenticateFromCache(
    const http::Request& req, Env& env);

struct NewSession {
  std::string id;
  std::int64_t expiresAt = 0;
};
NewSession createSession(store::Tx& tx, Env& env, const std::string& userId);
std::string issueToken(Env& env, const std::string& userId, const std::string& tenantId,
                       const std::string& sessionId, std::int64_t sessionExpiresAt);

// Revokes every session of the user except `keepSessionId` (password or second-factor change).
void revokeOtherSessions(store::Tx& tx, Env& env, const std::string& userId,
                         const std::string& keepSessionId);

// {id, name, email, role, developer} of the user in the tenant; {id, name, slug, sandbox, kind}.
nlohmann::json userJson(store::Tx& tx, const std::string& userId, const std::string& tenantId);
nlohmann::json tenantJson(store::Tx& tx, const std::string& tenantId);
bool mustSetup2fa(store::Tx& tx, const std::string& userId, const std::string& tenantId);

// The sign-in answer: {token, user, tenant, mustSetup2fa, mustPairDevice}.
nlohmann::json sessionAnswer(store::Tx& tx, Env& env, const std::string& userId,
                             const std::string& tenantId, const NewSession& session);

// The tenant a fresh sign-in lands in: the home company, else any membership.
std::string landingTenant(store::Tx& tx, const std::string& userId);

}  // namespace quandel::identity
