/*
 * Manages the second factor of the signed-in user: state, setup, enabling and disabling, plus the
 * tenant-wide requirement that only admins may set. Setup stores a sealed secret in a pending
 * column; enable moves it to the active column only after a valid code, then renews recovery codes
 * and revokes the user's other sessions. Disable checks the code against the active factor, then
 * clears both secrets and the recovery codes and revokes other sessions too. Enable and disable
 * share one rate limit per user.
 */
#include "identity/crypto.hpp"
#include "identity/input.hpp"
#include "identity/routes_internal.hpp"
#include "identity/second_factor.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {
namespace {

bool tenantRequires2fa(store::Tx& tx, const std::string& tenantId) {
  auto r = tx.one("SELECT require_2fa FROM tenants WHERE id = ?", {tenantId});
  // A missing tenant reads as not required.
  return r && r->boolean(0);
}

http::Response state(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto user = tx.one("SELECT totp_secret FROM users WHERE id = ?", {p.userId});
    auto left = tx.one("SELECT COUNT(*) FROM recovery_codes WHERE user_id = ? AND used_at IS NULL",
                       {p.userId});
    // enabled depends only on an active secret; a pending one from an unfinished setup does not
    // count.
    return ok({{"enabled", user && !user->isNull(0)},
               {"required", tenantRequires2fa(tx, p.tenantId)},
               {"recoveryLeft", left ? left->integer(0) : 0}});
  });
}

http::Response setup(http::Request&, Env& env, const Principal& p) {
  limitOrReject(env, "2fa-setup:" + p.userId, 20, kHour);
  // 20 random bytes (160 bits) form the secret; the client gets it in base32 and inside the
  // otpauth URI.
  auto secret = randomBytes(20);
  auto encoded = base32Encode(secret);
  auto account = env.store->transaction([&](store::Tx& tx) {
    auto u =
        tx.one("SELECT totp_secret, email, login_name, name FROM users WHERE id = ?", {p.userId});
    // Refused while a factor is active, so setup can never overwrite a working secret; a previous
    // pending secret is simply replaced.
    if (!u->isNull(0)) {
      reject(409, "already_enabled", "Die Zwei-Schritt-Anmeldung ist schon an.");
    }
    tx.exec("UPDATE users SET totp_pending = ? WHERE id = ?",
            {seal(env.secretKey, secret), p.userId});
    // The account label shown in the authenticator is the email, else the login name, else the
    // display name.
    return u->optText(1).value_or(u->optText(2).value_or(u->text(3)));
  });
  return ok({{"secret", encoded}, {"otpauth", otpauthUri(encoded, account)}});
}

http::Response enable(http::Request& req, Env& env, const Principal& p) {
  auto code = normaliseCode(rawText(bodyObject(req), "code").value_or(""));
  // Keyed per user, not per session, and shared with disable, so 10 wrong codes in 15 minutes lock
  // both.
  limitOrReject(env, "2fa-account:" + p.userId, 10, 15 * kMinute);
  auto result = env.store->transaction([&](store::Tx& tx) -> std::optional<nlohmann::json> {
    auto u = tx.one("SELECT totp_secret, totp_pending FROM users WHERE id = ?", {p.userId});
    if (!u->isNull(0)) reject(409, "already_enabled", "Die Zwei-Schritt-Anmeldung ist schon an.");
    auto pending = u->isNull(1) ? std::nullopt : unseal(env.secretKey, u->text(1));
    if (!pending) {
      reject(409, "setup_missing", "Starte die Einrichtung bitte noch einmal mit „Einrichten“.");
    }
    // lastUsedStep 0 lets any current step match, since no code has been used for this secret yet.
    auto step = matchTotp(*pending, code, env.clock.nowSeconds(), 0);
    if (!step) return std::nullopt;
    // The matched step is stored as the last used one, so the same code cannot be replayed right
    // after enabling.
    tx.exec(
        "UPDATE users SET totp_secret = totp_pending, totp_pending = NULL, totp_last_step = ? "
        "WHERE id = ?",
        {*step, p.userId});
    auto codes = renewRecoveryCodes(tx, p.userId);
    // Sessions other than the current one end, so the caller stays signed in.
    revokeOtherSessions(tx, env, p.userId, p.sessionId);
    return nlohmann::json{{"recoveryCodes", codes}};
  });
  // A wrong code on a signed-in call must not end the session: 422, never 401.
  if (!result) reject(422, "invalid_code", "Der Code stimmt nicht. Versuch es noch einmal.");
  return ok(*result);
}

http::Response disable(http::Request& req, Env& env, const Principal& p) {
  auto code = rawText(bodyObject(req), "code").value_or("");
  limitOrReject(env, "2fa-account:" + p.userId, 10, 15 * kMinute);
  env.store->read([&](store::Tx& tx) {
    auto u = tx.one("SELECT totp_secret FROM users WHERE id = ?", {p.userId});
    if (u->isNull(0)) reject(409, "not_enabled", "Die Zwei-Schritt-Anmeldung ist schon aus.");
    // Only owners and admins are held to the tenant's requirement; other roles may still turn the
    // factor off.
    if (tenantRequires2fa(tx, p.tenantId) && p.isAdmin()) {
      reject(403, "2fa_required", "Deine Firma verlangt sie – ausschalten geht nicht.");
    }
  });
  // The code is checked outside the read transaction and only after the state checks, so a refused
  // state is answered before any code is tried.
  if (!checkSecondFactor(env, p.userId, code)) {
    reject(422, "invalid_code", "Der Code stimmt nicht. Versuch es noch einmal.");
  }
  env.store->transaction([&](store::Tx& tx) {
    // Clearing the pending secret too means an old setup cannot be enabled later without starting
    // again.
    tx.exec("UPDATE users SET totp_secret = NULL, totp_pending = NULL WHERE id = ?", {p.userId});
    tx.exec("DELETE FROM recovery_codes WHERE user_id = ?", {p.userId});
    revokeOtherSessions(tx, env, p.userId, p.sessionId);
  });
  return ok({{"enabled", false}});
}

http::Response setRequired(http::Request& req, Env& env, const Principal& p) {
  auto required = boolField(bodyObject(req), "required");
  // A missing or non-boolean field is refused, so the flag is never changed by accident.
  if (!required) reject(422, "invalid_field", "Gib an, ob die Zwei-Schritt-Anmeldung Pflicht ist.");
  env.store->transaction([&](store::Tx& tx) {
    // The flag is stored as 0 or 1.
    tx.exec("UPDATE tenants SET require_2fa = ? WHERE id = ?",
            {std::int64_t{*required}, p.tenantId});
  });
  return ok({{"required", *required}});
}

}  // namespace

void addTwoFactorRoutes(Registrar& r) {
  r.signedIn("GET", "/api/auth/2fa", state);
  r.signedIn("POST", "/api/auth/2fa/setup", setup);
  r.signedIn("POST", "/api/auth/2fa/enable", enable);
  r.signedIn("POST", "/api/auth/2fa/disable", disable);
  // Only admins may change the requirement, while any signed-in member may read it below.
  r.admin("PUT", "/api/settings/2fa-required", setRequired);
  r.signedIn("GET", "/api/settings/2fa-required", [](http::Request&, Env& env, const Principal& p) {
    return env.store->read([&](store::Tx& tx) {
      return ok({{"required", tenantRequires2fa(tx, p.tenantId)}});
    });
  });
}

}  // namespace quandel::identity
