/*
 * Handles company invitations: admins create, list and revoke them, and anyone holding the token
 * can preview and accept one. Only the SHA-256 of the token is stored, so findInvite looks up by
 * hash and skips accepted or expired rows. accept checks the password or hashes a new one outside
 * any write transaction, then claims the invite with a conditional update so that only one accept
 * succeeds, creates the user if needed, adds the membership and answers with either a session or a
 * second-factor ticket.
 */
#include "identity/accounts.hpp"
#include "identity/crypto.hpp"
#include "identity/input.hpp"
#include "identity/names.hpp"
#include "identity/routes_internal.hpp"
#include "identity/second_factor.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {
namespace {

// Answers 404 for unknown, expired and already used tokens alike.
[[noreturn]] void inviteGone() {
  reject(404, "invite_invalid",
         "Diese Einladung gilt nicht mehr. Bitte lass Dich noch einmal einladen.");
}

struct Invite {
  std::string id, tenantId, email, role, inviterName, tenantName;
};

std::optional<Invite> findInvite(store::Tx& tx, Env& env, const std::string& token) {
  // Empty or overlong tokens are refused before hashing and querying.
  if (token.empty() || token.size() > 200) return std::nullopt;
  auto r = tx.one(
      "SELECT i.id, i.tenant_id, i.email, i.role, u.name, t.name FROM invites i "
      "JOIN tenants t ON t.id = i.tenant_id LEFT JOIN users u ON u.id = i.invited_by "
      "WHERE i.token_hash = ? AND i.accepted_at IS NULL AND i.expires_at > ?",
      {sha256Hex(token), env.clock.nowMs()});
  if (!r) return std::nullopt;
  return Invite{r->text(0), r->text(1), r->text(2), r->text(3), r->text(4), r->text(5)};
}

http::Response create(http::Request& req, Env& env, const Principal& p) {
  auto body = bodyObject(req);
  auto email = normaliseLogin(textField(body, "email").value_or(""));
  auto role = textField(body, "role").value_or("member");
  if (!isEmail(email)) {
    reject(422, "invalid_field", "Bitte gib eine gültige E-Mail an.", {{"field", "email"}});
  }
  if (role != "admin" && role != "member" && role != "guest") {
    reject(422, "invalid_field", "Wähle bitte eine Rolle: Admin, Mitarbeiter oder Gast.",
           {{"field", "role"}});
  }
  // Two limits: 30 invitations per inviting user and 60 per client address within an hour.
  limitOrReject(env, "invite-account:" + p.userId, 30, kHour);
  limitOrReject(env, "invite-ip:" + clientIp(req), 60, kHour);
  // The raw token leaves only through the mail link and the answer; the table holds its hash.
  auto token = randomToken(24);
  auto link = env.publicUrl + "/einladung/" + token;
  auto answer = env.store->transaction([&](store::Tx& tx) {
    // Thrown inside the transaction before the insert, so no invite row is written for someone who
    // is already a member.
    if (tx.one("SELECT 1 FROM memberships m JOIN users u ON u.id = m.user_id "
               "WHERE m.tenant_id = ? AND u.email = ?",
               {p.tenantId, email})) {
      reject(409, "already_member", "Diese Person gehört schon zu Deiner Firma.");
    }
    auto now = env.clock.nowMs();
    auto id = newUuid();
    tx.exec(
        "INSERT INTO invites (id, token_hash, tenant_id, email, role, invited_by, created_at, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, sha256Hex(token), p.tenantId, email, role, p.userId, now, now + kInviteLifetime});
    auto names = tx.one("SELECT u.name, t.name FROM users u, tenants t WHERE u.id = ? AND t.id = ?",
                        {p.userId, p.tenantId});
    queueMail(tx, env, p.tenantId, email, "invite",
              names->text(0) + " lädt Dich zu „" + names->text(1) + "“ ein",
              "Hallo,\n\n" + names->text(0) + " lädt Dich zu „" + names->text(1) +
                  "“ in Quandel ein. Nimm die Einladung hier an (14 Tage gültig):\n" + link + "\n");
    return nlohmann::json{{"id", id},
                          {"email", email},
                          {"role", role},
                          {"link", link},
                          {"token", token},
                          {"createdAt", now},
                          {"expiresAt", now + kInviteLifetime}};
  });
  return http::Response::json(201, answer);
}

http::Response list(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto rows = tx.query(
        "SELECT i.id, i.email, i.role, i.created_at, i.expires_at, i.accepted_at, u.name "
        "FROM invites i LEFT JOIN users u ON u.id = i.invited_by "
        "WHERE i.tenant_id = ? ORDER BY i.created_at DESC LIMIT 500",
        {p.tenantId});
    auto items = nlohmann::json::array();
    auto now = env.clock.nowMs();
    for (const auto& r : rows) {
      // Accepted wins over expiry: an invite accepted and since expired still shows "accepted";
      // otherwise expires_at ≤ now means "expired".
      std::string status = !r.isNull(5) ? "accepted" : r.integer(4) <= now ? "expired" : "open";
      items.push_back({{"id", r.text(0)},
                       {"email", r.text(1)},
                       {"role", r.text(2)},
                       {"createdAt", r.integer(3)},
                       {"expiresAt", r.integer(4)},
                       {"acceptedAt", r.optInteger(5) ? nlohmann::json(r.integer(5)) : nullptr},
                       {"invitedBy", r.text(6)},
                       {"status", status}});
    }
    return ok({{"items", items}});
  });
}

http::Response revoke(http::Request& req, Env& env, const Principal& p) {
  auto changed = env.store->transaction([&](store::Tx& tx) {
    // Limited to the caller's tenant and to open invites, so another tenant's id and an accepted
    // invite both end in the 404 below.
    return tx.exec("DELETE FROM invites WHERE id = ? AND tenant_id = ? AND accepted_at IS NULL",
                   {req.params["id"], p.tenantId});
  });
  if (changed == 0) reject(404, "not_found", "Diese Einladung gibt es nicht (mehr).");
  return http::Response::noContent();
}

http::Response preview(http::Request& req, Env& env) {
  // Shares the per-address key with accept, so previews and accept attempts draw on one budget of
  // 60 per five minutes.
  limitOrReject(env, "invite-open-ip:" + clientIp(req), 60, 5 * kMinute);
  return env.store->read([&](store::Tx& tx) {
    auto invite = findInvite(tx, env, req.params["id"]);
    if (!invite) inviteGone();
    // Tells the client whether accept will ask for the existing password or for a name and new
    // password.
    bool exists = tx.one("SELECT 1 FROM users WHERE email = ?", {invite->email}).has_value();
    return ok({{"invitedBy", invite->inviterName},
               {"tenantName", invite->tenantName},
               {"role", invite->role},
               {"email", invite->email},
               {"accountExists", exists}});
  });
}

http::Response accept(http::Request& req, Env& env) {
  limitOrReject(env, "invite-open-ip:" + clientIp(req), 60, 5 * kMinute);
  auto body = bodyObject(req);
  auto token = req.params["id"];
  // Raw, so leading or trailing blanks in the password count.
  auto password = rawText(body, "password").value_or("");
  auto given = normaliseLogin(textField(body, "email").value_or(""));
  auto invite = env.store->read([&](store::Tx& tx) { return findInvite(tx, env, token); });
  if (!invite) inviteGone();
  // The invitation belongs to the address it was sent to.
  if (!given.empty() && given != invite->email) {
    reject(422, "email_mismatch", "Diese Einladung gilt für eine andere E-Mail-Adresse.",
           {{"field", "email"}});
  }
  auto existing = env.store->read([&](store::Tx& tx) {
    return tx.one("SELECT id, password_hash, totp_secret FROM users WHERE email = ?",
                  {invite->email});
  });
  std::string newHash, name;
  if (existing) {
    if (password.empty()) reject(422, "missing_password", "Bitte gib Dein Passwort ein.");
    // Limits password guesses per invited address to 10 in 15 minutes, checked only after the
    // cheap rejections.
    limitOrReject(env, "login-account:" + invite->email, 10, 15 * kMinute);
    // A user without a password hash can never accept through this path.
    if (existing->isNull(1) || !verifyPassword(existing->text(1), password)) {
      reject(422, "wrong_password", "Das Passwort stimmt nicht.", {{"field", "password"}});
    }
  } else {
    name = textField(body, "name").value_or("");
    // Length is counted in bytes of the trimmed text, not in characters.
    if (name.size() < 2 || name.size() > 120) {
      reject(422, "invalid_field", "Bitte gib Deinen Namen an.", {{"field", "name"}});
    }
    if (!passwordLengthOk(password)) {
      reject(422, "weak_password", "Das Passwort braucht mindestens 10 und höchstens 200 Zeichen.",
             {{"field", "password"}});
    }
    // Hashing happens before the transaction opens, so the slow step does not hold a write
    // transaction.
    newHash = hashPassword(password);
  }
  return env.store->transaction([&](store::Tx& tx) {
    // Only the first of concurrent accepts updates the row; the others get the invite-gone 404.
    if (tx.exec("UPDATE invites SET accepted_at = ? WHERE id = ? AND accepted_at IS NULL",
                {env.clock.nowMs(), invite->id}) != 1) {
      inviteGone();
    }
    std::string userId;
    if (existing) {
      userId = existing->text(0);
    } else {
      userId = newUuid();
      auto now = env.clock.nowMs();
      tx.exec(
          "INSERT INTO users (id, email, name, password_hash, home_tenant_id, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {userId, invite->email, name, newHash, invite->tenantId, now});
    }
    // accepted_by is set in a second update because a new user's id is created only after the
    // invite was claimed.
    tx.exec("UPDATE invites SET accepted_by = ? WHERE id = ?", {userId, invite->id});
    // If the user already belongs to the tenant, the membership and its role stay unchanged.
    addMembership(tx, env, invite->tenantId, userId, invite->role);
    // The password alone does not pass a second factor: the sign-in continues with the code.
    if (existing && !existing->isNull(2)) {
      return ok({{"needsTotp", true},
                 {"totp", true},
                 {"ticket", createTicket(tx, env, userId, TicketStep::totp, invite->tenantId)}});
    }
    // Without a second factor the accept signs the user in directly, into the invite's tenant.
    auto session = createSession(tx, env, userId);
    return ok(sessionAnswer(tx, env, userId, invite->tenantId, session));
  });
}

}  // namespace

void addInviteRoutes(Registrar& r) {
  // Admin routes receive the caller's Principal and act on its tenant; open routes get none, and
  // there :id is the invite token, while in revoke it is the invite's row id.
  r.admin("POST", "/api/invites", create);
  r.admin("GET", "/api/invites", list);
  r.admin("DELETE", "/api/invites/:id", revoke);
  r.open("GET", "/api/invites/:id", preview);
  r.open("POST", "/api/invites/:id/accept", accept);
}

}  // namespace quandel::identity
