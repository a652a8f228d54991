/*
 * Checks bearer tokens and builds sessions. check caches the verified token claims in env.tokens.
 * It caches the session facts (expiry, role, 2FA state, prebuilt /me body) in env.sessions, keyed
 * by session, tenant and user. It then builds a Principal and enforces the setup allowlist. The
 * other functions create sessions, sign tokens, revoke other sessions, render user and tenant
 * JSON, and choose the tenant a user lands in.
 */
#include "identity/session.hpp"

#include "identity/crypto.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {

namespace {

http::Response unauthorized() {
  return http::Response::error(401, "unauthorized",
                               "Deine Sitzung ist abgelaufen. Bitte melde Dich neu an.");
}

// rfind with position 0 can only match at the start.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Only owners and admins, of a tenant that requires 2FA, without a TOTP secret.
bool SessionFacts::mustSetup2fa() const {
  return tenantRequires2fa && (role == "owner" || role == "admin") && !totpEnabled;
}

nlohmann::json meAnswer(const SessionFacts& facts) {
  // Device pairing does not exist yet, so nobody has to pair.
  return {{"user", facts.user},
          {"tenant", facts.tenant},
          {"mustSetup2fa", facts.mustSetup2fa()},
          {"mustPairDevice", false}};
}

// The paths a principal with setup pending may still call. The prefixes end in "/", so
// "/api/auth/2faX" is refused. Profile paths are allowed for GET and HEAD only.
bool allowedDuringSetup(const std::string& method, const std::string& path) {
  if (path == "/api/auth/me" || path == "/api/auth/refresh" || path == "/api/auth/logout" ||
      path == "/api/auth/setup/complete" || path == "/api/health") {
    return true;
  }
  if (path == "/api/auth/2fa" || startsWith(path, "/api/auth/2fa/")) return true;
  if (path == "/api/devices" || startsWith(path, "/api/devices/")) return true;
  if ((method == "GET" || method == "HEAD") &&
      (path == "/api/profile" || startsWith(path, "/api/profile/"))) {
    return true;
  }
  return false;
}

namespace {

std::optional<std::variant<Principal, http::Response>> check(const http::Request& req, Env& env,
                                                             bool cachedOnly) {
  auto header = req.headerView("authorization");
  // Needs "Bearer " plus at least one more character, so "Bearer " alone fails the size check. The
  // prefix match is case-sensitive.
  if (!header || header->size() < 8 || header->compare(0, 7, "Bearer ") != 0) {
    return http::Response::error(401, "unauthorized", "Bitte melde Dich an.");
  }
  const auto token = header->substr(7);
  const auto nowSeconds = env.clock.nowSeconds();
  // The claims cache is keyed by the raw token. On a miss, the token's signature and expiry are
  // verified and the result is cached.
  auto claims = env.tokens.find(token, nowSeconds);
  if (!claims) {
    auto verified = verifyJwt(token, env.signingKey, nowSeconds);
    if (!verified) return unauthorized();
    auto c = std::make_shared<TokenClaims>();
    c->sub = verified->value("sub", "");
    c->tid = verified->value("tid", "");
    c->sid = verified->value("sid", "");
    c->exp = (*verified)["exp"].get<std::int64_t>();
    if (c->sub.empty() || c->tid.empty() || c->sid.empty()) return unauthorized();
    // Tokens of the same session, tenant and user share one facts entry.
    c->sessionKey = c->sid + '\n' + c->tid + '\n' + c->sub;
    claims = c;
    env.tokens.put(token, claims, nowSeconds);
  }
  const auto& sub = claims->sub;
  const auto& tid = claims->tid;
  const auto& sid = claims->sid;

  // The session, the membership and the answer of /api/auth/me in one read, kept for the next
  // calls.
  const auto& key = claims->sessionKey;
  auto facts = env.sessions.find(key);
  // The cache-only path stops here on a miss, so its caller falls back to the full check.
  if (!facts && cachedOnly) return std::nullopt;
  if (!facts) {
    // Taken before the read and stored with the facts, so the entry records the cache state it was
    // read under.
    const auto generation = env.sessions.generation();
    facts = env.store->read([&](store::Tx& tx) -> SessionCache::Facts {
      auto row = tx.one(
          "SELECT s.expires_at, s.revoked_at, u.developer, u.totp_secret, m.role, t.require_2fa "
          "FROM sessions s JOIN users u ON u.id = s.user_id "
          "JOIN memberships m ON m.user_id = u.id AND m.tenant_id = ? "
          "JOIN tenants t ON t.id = m.tenant_id "
          "WHERE s.id = ? AND s.user_id = ?",
          {tid, sid, sub});
      // A missing session, a missing membership in the token's tenant, or a revoked session gives
      // 401. Expiry is checked below on every call, including calls that use cached facts.
      if (!row || !row->isNull(1)) return nullptr;
      auto f = std::make_shared<SessionFacts>();
      f->expiresAt = row->integer(0);
      f->developer = row->boolean(2);
      f->totpEnabled = !row->isNull(3);
      f->role = row->text(4);
      f->tenantRequires2fa = row->boolean(5);
      f->user = userJson(tx, sub, tid);
      f->tenant = tenantJson(tx, tid);
      // The replace handler substitutes invalid UTF-8 instead of throwing.
      f->meBody = meAnswer(*f).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return f;
    });
    if (!facts) return unauthorized();
    env.sessions.put(key, generation, facts);
  }
  if (facts->expiresAt <= env.clock.nowMs()) return unauthorized();

  Principal p;
  p.userId = sub;
  p.tenantId = tid;
  p.sessionId = sid;
  p.developer = facts->developer;
  p.role = facts->role;
  p.mustSetup2fa = facts->mustSetup2fa();
  p.facts = facts;
  if (p.setupPending() && !allowedDuringSetup(req.method, req.path)) {
    return http::Response::error(
        403, "setup_required",
        "Richte zuerst Dein Konto fertig ein – Deine Firma verlangt die Zwei-Schritt-Anmeldung.");
  }
  return p;
}

}  // namespace

std::variant<Principal, http::Response> authenticate(const http::Request& req, Env& env) {
  // With cachedOnly false, every path of check returns a value, so dereferencing it holds.
  return *check(req, env, false);
}

std::optional<std::variant<Principal, http::Response>> authenticateFromCache(
    const http::Request& req, Env& env) {
  return check(req, env, true);
}

NewSession createSession(store::Tx& tx, Env& env, const std::string& userId) {
  NewSession s{newUuid(), env.clock.nowMs() + kSessionLifetime};
  tx.exec("INSERT INTO sessions (id, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)",
          {s.id, userId, env.clock.nowMs(), s.expiresAt});
  return s;
}

std::string issueToken(Env& env, const std::string& userId, const std::string& tenantId,
                       const std::string& sessionId, std::int64_t sessionExpiresAt) {
  auto now = env.clock.nowMs();
  // The token never outlives its session: when the session ends before now plus kTokenLifetime,
  // the token's exp is the session end. Both values are cut to whole seconds.
  auto exp = std::min(now + kTokenLifetime, sessionExpiresAt);
  return signJwt({{"sub", userId},
                  {"tid", tenantId},
                  {"sid", sessionId},
                  {"iat", now / 1000},
                  {"exp", exp / 1000}},
                 env.signingKey);
}

void revokeOtherSessions(store::Tx& tx, Env& env, const std::string& userId,
                         const std::string& keepSessionId) {
  // The session named in keepSessionId survives, and sessions already revoked keep their earlier
  // time.
  tx.exec("UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL",
          {env.clock.nowMs(), userId, keepSessionId});
}

nlohmann::json userJson(store::Tx& tx, const std::string& userId, const std::string& tenantId) {
  auto r = tx.one(
      "SELECT u.id, u.name, u.email, m.role, u.developer, u.login_name FROM users u "
      "JOIN memberships m ON m.user_id = u.id AND m.tenant_id = ? WHERE u.id = ?",
      {tenantId, userId});
  // Null when the user is not a member of the tenant. email is always present, possibly null,
  // while loginName appears only when set.
  if (!r) return nullptr;
  nlohmann::json u = {
      {"id", r->text(0)}, {"name", r->text(1)}, {"role", r->text(3)}, {"developer", r->boolean(4)}};
  u["email"] = r->isNull(2) ? nlohmann::json(nullptr) : nlohmann::json(r->text(2));
  if (!r->isNull(5)) u["loginName"] = r->text(5);
  return u;
}

nlohmann::json tenantJson(store::Tx& tx, const std::string& tenantId) {
  auto r = tx.one("SELECT id, name, slug, sandbox, kind FROM tenants WHERE id = ?", {tenantId});
  if (!r) return nullptr;
  return {{"id", r->text(0)},
          {"name", r->text(1)},
          {"slug", r->text(2)},
          {"sandbox", r->boolean(3)},
          {"kind", r->text(4)}};
}

// The same rule as SessionFacts::mustSetup2fa, read from the database; false when there is no
// membership.
bool mustSetup2fa(store::Tx& tx, const std::string& userId, const std::string& tenantId) {
  auto r = tx.one(
      "SELECT t.require_2fa, m.role, u.totp_secret FROM memberships m "
      "JOIN tenants t ON t.id = m.tenant_id JOIN users u ON u.id = m.user_id "
      "WHERE m.user_id = ? AND m.tenant_id = ?",
      {userId, tenantId});
  if (!r) return false;
  auto role = r->text(1);
  return r->boolean(0) && (role == "owner" || role == "admin") && r->isNull(2);
}

nlohmann::json sessionAnswer(store::Tx& tx, Env& env, const std::string& userId,
                             const std::string& tenantId, const NewSession& session) {
  // mustPairDevice is fixed at false, as in meAnswer.
  return {{"token", issueToken(env, userId, tenantId, session.id, session.expiresAt)},
          {"user", userJson(tx, userId, tenantId)},
          {"tenant", tenantJson(tx, tenantId)},
          {"mustSetup2fa", mustSetup2fa(tx, userId, tenantId)},
          {"mustPairDevice", false}};
}

std::string landingTenant(store::Tx& tx, const std::string& userId) {
  // The home tenant comes first, then company tenants, then the rest, with ties going to the
  // oldest membership. Returns "" when the user has no membership.
  auto r = tx.one(
      "SELECT m.tenant_id FROM memberships m JOIN users u ON u.id = m.user_id "
      "JOIN tenants t ON t.id = m.tenant_id WHERE m.user_id = ? "
      "ORDER BY CASE WHEN m.tenant_id = u.home_tenant_id THEN 0 "
      "WHEN t.kind = 'company' THEN 1 ELSE 2 END, m.created_at LIMIT 1",
      {userId});
  return r ? r->text(0) : "";
}

}  // namespace quandel::identity
