/*
 * Serves password sign-in, the second-factor step, setting a first password from a start code, and
 * the calls made within a signed-in session, then registers them as routes. Sign-in checks
 * credentials under per-IP and per-account rate limits. It then ends in one of three ways: a
 * password ticket when the password field matches an unused start code, a TOTP ticket when the
 * account has a secret, or a new session through signIn. The ticket routes check the ticket with
 * useTicketAttempt first and spend it with spendTicket inside the write transaction, so a ticket
 * leads to a session at most once. The external-provider routes only answer that the feature is
 * not configured.
 */
#include "identity/crypto.hpp"
#include "identity/input.hpp"
#include "identity/names.hpp"
#include "identity/routes_internal.hpp"
#include "identity/second_factor.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {
namespace {

// The client maps a 401 without a code on the sign-in call to its wrong-credentials text.
http::Response badCredentials() {
  // An unknown account, a wrong password, an oversized password and an account without a password
  // hash all get this same body, so the answer alone does not tell which check failed.
  return http::Response::json(401,
                              {{"error", {{"message", "E-Mail oder Passwort stimmt nicht."}}}});
}

// Marked [[noreturn]] so callers can write `if (!holder) ticketExpired();` with no return after
// it; this relies on reject never returning.
[[noreturn]] void ticketExpired() {
  reject(422, "ticket_invalid", "Die Anmeldung ist abgelaufen. Bitte melde Dich noch einmal an.");
}

// Used for both the first password and a password change, so both follow the same length rule.
void checkNewPassword(const std::string& password) {
  if (!passwordLengthOk(password)) {
    reject(422, "weak_password", "Das Passwort braucht mindestens 10 und höchstens 200 Zeichen.");
  }
}

// The optional tenant travels inside the ticket, so the signIn in loginSecondFactor lands in the
// same tenant the first step chose.
nlohmann::json secondStep(store::Tx& tx, Env& env, const std::string& userId,
                          const std::string& tenantId = "") {
  return {{"needsTotp", true},
          {"totp", true},
          {"ticket", createTicket(tx, env, userId, TicketStep::totp, tenantId)}};
}

// Signs the user in: a new session in the ticket's tenant, else the landing tenant.
http::Response signIn(store::Tx& tx, Env& env, const std::string& userId,
                      std::string tenantId = "") {
  // An empty tenant means no ticket tenant was given, so the user's landing tenant is used; if
  // that is empty too, the user has nowhere to land.
  if (tenantId.empty()) tenantId = landingTenant(tx, userId);
  if (tenantId.empty()) {
    reject(403, "no_space", "Du gehörst zu keiner Firma und hast keinen privaten Bereich mehr.");
  }
  auto session = createSession(tx, env, userId);
  // COALESCE only fills an empty home tenant, so the first successful sign-in fixes it and later
  // sign-ins leave it as it is.
  tx.exec("UPDATE users SET home_tenant_id = COALESCE(home_tenant_id, ?) WHERE id = ?",
          {tenantId, userId});
  return ok(sessionAnswer(tx, env, userId, tenantId, session));
}

http::Response login(http::Request& req, Env& env) {
  auto body = bodyObject(req);
  auto name = normaliseLogin(textField(body, "email").value_or(""));
  auto password = rawText(body, "password").value_or("");
  if (name.empty() || password.empty()) {
    reject(422, "missing_credentials", "Bitte gib Deinen Benutzernamen und Dein Passwort ein.");
  }
  // Both limits are checked after the empty-field rejection, so blank submissions never count. The
  // account key uses the normalised name, so different spellings of one login share the
  // 10-per-15-minutes budget.
  limitOrReject(env, "login-ip:" + clientIp(req), 30, 5 * kMinute);
  limitOrReject(env, "login-account:" + name, 10, 15 * kMinute);
  // Checked after the limiters so an oversized password still counts as an attempt, and before any
  // hashing or lookup.
  if (password.size() > 1000) return badCredentials();

  auto user = env.store->read([&](store::Tx& tx) {
    return tx.one(
        "SELECT id, password_hash, totp_secret, name, login_name FROM users "
        "WHERE email = ? OR login_name = ?",
        {name, name});
  });
  if (!user) {
    // An unknown name still passes the password through burnPasswordTime before getting the shared
    // wrong-credentials answer.
    burnPasswordTime(password);
    return badCredentials();
  }
  auto userId = user->text(0);

  // A valid start code (issued by an admin) leads to the first-password step.
  auto codeHash = hashCode(password);
  auto startCode = env.store->read([&](store::Tx& tx) {
    return tx.one(
        "SELECT id FROM start_codes WHERE user_id = ? AND code_hash = ? AND used_at IS NULL "
        "AND expires_at > ?",
        {userId, codeHash, env.clock.nowMs()});
  });
  if (startCode) {
    // Success clears the account counter, so earlier failures do not lock out the next sign-in.
    env.limiter.reset("login-account:" + name);
    auto ticket = env.store->transaction(
        [&](store::Tx& tx) { return createTicket(tx, env, userId, TicketStep::password); });
    return ok({{"mustSetPassword", true},
               {"ticket", ticket},
               {"firstName", firstName(user->text(3))},
               {"loginName", user->optText(4).value_or(name)}});
  }

  // A NULL password_hash, such as an account that has only a start code so far, is treated as a
  // wrong password.
  if (user->isNull(1) || !verifyPassword(user->text(1), password)) return badCredentials();
  env.limiter.reset("login-account:" + name);
  return env.store->transaction([&](store::Tx& tx) {
    // A stored TOTP secret means a password alone never gives a session; the client gets a TOTP
    // ticket instead.
    if (!user->isNull(2)) return ok(secondStep(tx, env, userId));
    return signIn(tx, env, userId);
  });
}

http::Response loginSecondFactor(http::Request& req, Env& env) {
  auto body = bodyObject(req);
  auto ticket = textField(body, "ticket").value_or("");
  auto code = rawText(body, "code").value_or("");
  // Only the normalised form is tested for emptiness; the raw code is what checkSecondFactor
  // receives.
  if (normaliseCode(code).empty()) {
    reject(422, "missing_code", "Bitte gib den Code aus Deiner App ein.");
  }
  limitOrReject(env, "2fa-ip:" + clientIp(req), 30, 5 * kMinute);
  auto holder = useTicketAttempt(env, ticket, TicketStep::totp);
  if (!holder) ticketExpired();
  // The account limit can only come after the ticket lookup, because the user id is known only
  // from the ticket.
  limitOrReject(env, "2fa-account:" + holder->userId, 10, 15 * kMinute);
  if (!checkSecondFactor(env, holder->userId, code)) {
    reject(422, "invalid_code", "Der Code stimmt nicht. Versuch es noch einmal.");
  }
  env.limiter.reset("2fa-account:" + holder->userId);
  return env.store->transaction([&](store::Tx& tx) {
    // The ticket is spent again inside the transaction. If a parallel request spent it first, this
    // one fails as expired and no second session is created.
    if (!spendTicket(tx, env, holder->idHash)) ticketExpired();
    return signIn(tx, env, holder->userId, holder->tenantId);
  });
}

http::Response loginFirstPassword(http::Request& req, Env& env) {
  auto body = bodyObject(req);
  auto ticket = textField(body, "ticket").value_or("");
  auto password = rawText(body, "password").value_or("");
  // Weak passwords are rejected before the rate limiter, so they do not use up attempts.
  checkNewPassword(password);
  limitOrReject(env, "login-ip:" + clientIp(req), 30, 5 * kMinute);
  auto holder = useTicketAttempt(env, ticket, TicketStep::password);
  if (!holder) ticketExpired();
  // The hash is computed before the transaction is opened, so hashing does not happen inside it.
  auto hash = hashPassword(password);
  return env.store->transaction([&](store::Tx& tx) {
    if (!spendTicket(tx, env, holder->idHash)) ticketExpired();
    auto now = env.clock.nowMs();
    tx.exec("UPDATE users SET password_hash = ? WHERE id = ?", {hash, holder->userId});
    // Every unused start code of the user is marked used, not only the one that issued the ticket.
    tx.exec("UPDATE start_codes SET used_at = ? WHERE user_id = ? AND used_at IS NULL",
            {now, holder->userId});
    // An empty keep-id revokes all existing sessions of the user.
    revokeOtherSessions(tx, env, holder->userId, "");
    // If TOTP is set up, the new password still has to be followed by the second step.
    if (totpSecret(tx, env, holder->userId)) return ok(secondStep(tx, env, holder->userId));
    return signIn(tx, env, holder->userId);
  });
}

http::Response me(http::Request&, Env&, const Principal& p) {
  return http::Response::serialisedJson(200, p.facts->meBody);
}

http::Response refresh(http::Request&, Env& env, const Principal& p) {
  auto expires = env.store->read([&](store::Tx& tx) {
    // The refreshed token carries the session's existing expiry, so refreshing never extends the
    // session itself.
    return tx.one("SELECT expires_at FROM sessions WHERE id = ?", {p.sessionId})->integer(0);
  });
  return ok({{"token", issueToken(env, p.userId, p.tenantId, p.sessionId, expires)}});
}

http::Response logout(http::Request&, Env& env, const Principal& p) {
  env.store->transaction([&](store::Tx& tx) {
    // The IS NULL guard keeps the first revocation time; repeated calls change nothing and still
    // answer 204.
    tx.exec("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL",
            {env.clock.nowMs(), p.sessionId});
  });
  return http::Response::noContent();
}

http::Response completeSetup(http::Request&, Env& env, const Principal& p) {
  // The session stays valid, but setup cannot finish while the company's two-step requirement is
  // unmet; `missing` tells the client which step is open.
  if (p.mustSetup2fa) {
    reject(409, "setup_incomplete",
           "Richte zuerst die Zwei-Schritt-Anmeldung ein – Deine Firma verlangt sie.",
           {{"missing", {"2fa"}}});
  }
  return env.store->read([&](store::Tx& tx) {
    auto expires =
        tx.one("SELECT expires_at FROM sessions WHERE id = ?", {p.sessionId})->integer(0);
    // The current session and its expiry are reused; no new session is created.
    return ok(sessionAnswer(tx, env, p.userId, p.tenantId, {p.sessionId, expires}));
  });
}

http::Response changePassword(http::Request& req, Env& env, const Principal& p) {
  auto body = bodyObject(req);
  auto current = rawText(body, "currentPassword").value_or("");
  auto next = rawText(body, "newPassword").value_or("");
  checkNewPassword(next);
  // Keyed by user id, so the limit holds across devices and IPs.
  limitOrReject(env, "password-account:" + p.userId, 10, 15 * kMinute);
  auto hash = env.store->read([&](store::Tx& tx) {
    return tx.one("SELECT password_hash FROM users WHERE id = ?", {p.userId})->text(0);
  });
  // A wrong password on a signed-in call must not sign the user out: 422, never 401.
  if (!verifyPassword(hash, current)) {
    reject(422, "wrong_password", "Das bisherige Passwort stimmt nicht.");
  }
  auto newHash = hashPassword(next);
  env.store->transaction([&](store::Tx& tx) {
    tx.exec("UPDATE users SET password_hash = ? WHERE id = ?", {newHash, p.userId});
    // The caller's own session survives and every other session of the account is revoked.
    revokeOtherSessions(tx, env, p.userId, p.sessionId);
  });
  return ok({{"ok", true}});
}

http::Response microsoftMissing(http::Request&, Env&) {
  return http::Response::error(501, "not_configured",
                               "Die Anmeldung mit Microsoft ist auf diesem Server nicht "
                               "eingerichtet.");
}

}  // namespace

void addLoginRoutes(Registrar& r) {
  r.open("POST", "/api/auth/login", login);
  r.open("POST", "/api/auth/login/2fa", loginSecondFactor);
  r.open("POST", "/api/auth/login/password", loginFirstPassword);
  r.signedInRead("/api/auth/me", me);
  r.signedIn("POST", "/api/auth/refresh", refresh);
  r.signedIn("POST", "/api/auth/logout", logout);
  r.signedIn("POST", "/api/auth/setup/complete", completeSetup);
  r.signedIn("POST", "/api/auth/password", changePassword);

  // These external-provider routes answer with fixed values and never reach any provider.
  r.open("GET", "/api/auth/microsoft/available", [](http::Request&, Env&) {
    return ok({{"available", false}});
  });
  r.open("POST", "/api/auth/microsoft/start", microsoftMissing);
  r.open("POST", "/api/auth/microsoft/poll", microsoftMissing);
  r.signedIn("GET", "/api/auth/microsoft/link", [](http::Request&, Env&, const Principal&) {
    return ok({{"configured", false}, {"linked", nullptr}});
  });
  // Adapts the open-route handler to the signed-in signature by ignoring the Principal.
  auto linkMissing = [](http::Request& req, Env& env, const Principal&) {
    return microsoftMissing(req, env);
  };
  r.signedIn("POST", "/api/auth/microsoft/link/start", linkMissing);
  r.signedIn("POST", "/api/auth/microsoft/link/poll", linkMissing);
  r.signedIn("DELETE", "/api/auth/microsoft/link", linkMissing);
}

}  // namespace quandel::identity
