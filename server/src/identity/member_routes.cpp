/*
 * Manages the people of the caller's tenant: it lists members, creates accounts with a generated
 * login name and start code, reissues start codes, changes roles, removes members, and reads and
 * writes the caller's own member settings. Every write runs in one store transaction, so a
 * rejection raised by a check rolls back any rows already written in it. Role changes and removal
 * both pass through guardOwnerChange. A start code for an existing account needs requireMember and
 * then requireAccountOfThisCompany. Every query is scoped by the Principal's tenantId.
 */
#include "identity/accounts.hpp"
#include "identity/crypto.hpp"
#include "identity/input.hpp"
#include "identity/names.hpp"
#include "identity/routes_internal.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {
namespace {

// Four roles exist; create refuses owner, while changeRole allows it subject to guardOwnerChange.
bool validRole(const std::string& role) {
  return role == "owner" || role == "admin" || role == "member" || role == "guest";
}

http::Response list(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto items = nlohmann::json::array();
    for (const auto& r :
         tx.query("SELECT u.id, u.name, u.email, m.role, u.login_name FROM memberships m "
                  "JOIN users u ON u.id = m.user_id WHERE m.tenant_id = ? ORDER BY u.name",
                  {p.tenantId})) {
      // userId and id carry the same value.
      items.push_back(
          {{"userId", r.text(0)},
           {"id", r.text(0)},
           {"name", r.text(1)},
           {"email", r.isNull(2) ? nlohmann::json(nullptr) : nlohmann::json(r.text(2))},
           {"loginName", r.isNull(4) ? nlohmann::json(nullptr) : nlohmann::json(r.text(4))},
           {"role", r.text(3)},
           {"isMe", r.text(0) == p.userId}});
    }
    return ok({{"items", items}});
  });
}

// Issues a fresh start code for the user (older unused ones stop working); mails it when the user
// has an address. Answers the code in clear text for the admin to hand over.
std::string issueStartCode(store::Tx& tx, Env& env, const Principal& p, const std::string& userId) {
  // Only the hash is stored; the clear code exists only in the return value and the mail.
  auto code = newStartCode();
  auto now = env.clock.nowMs();
  // Marking older codes as used invalidates them, so only the newest code can start the
  // first-password step.
  tx.exec("UPDATE start_codes SET used_at = ? WHERE user_id = ? AND used_at IS NULL",
          {now, userId});
  tx.exec(
      "INSERT INTO start_codes (id, user_id, code_hash, created_by, expires_at) "
      "VALUES (?, ?, ?, ?, ?)",
      {newUuid(), userId, hashCode(code), p.userId, now + kStartCodeLifetime});
  // Mail goes out only when an address exists. When login_name is NULL, the mail shows the e-mail
  // address as the user name.
  auto u = tx.one("SELECT email, login_name, name FROM users WHERE id = ?", {userId});
  if (u && !u->isNull(0)) {
    queueMail(tx, env, p.tenantId, u->text(0), "start-code", "Dein Startcode für Quandel",
              "Hallo " + firstName(u->text(2)) +
                  ",\n\nDein Benutzername: " + u->optText(1).value_or(u->text(0)) +
                  "\nDein Startcode: " + code + "\n\nMelde Dich damit unter " + env.publicUrl +
                  "/login an und leg Dein eigenes Passwort fest. Der Code gilt 14 Tage.\n");
  }
  return code;
}

http::Response create(http::Request& req, Env& env, const Principal& p) {
  auto body = bodyObject(req);
  auto name = textField(body, "name").value_or("");
  auto role = textField(body, "role").value_or("member");
  auto email = normaliseLogin(textField(body, "email").value_or(""));
  // size() counts bytes, so a name with multi-byte UTF-8 letters reaches the 120 limit sooner than
  // its letter count suggests.
  if (name.size() < 2 || name.size() > 120) {
    reject(422, "invalid_field", "Bitte gib den Namen an.", {{"field", "name"}});
  }
  if (!validRole(role) || role == "owner") {
    reject(422, "invalid_field", "Wähle bitte eine Rolle: Admin, Mitarbeiter oder Gast.",
           {{"field", "role"}});
  }
  if (!email.empty() && !isEmail(email)) {
    reject(422, "invalid_field", "Bitte gib eine gültige E-Mail an.", {{"field", "email"}});
  }
  auto answer = env.store->transaction([&](store::Tx& tx) {
    // Only company tenants may create extra accounts; a personal space is rejected with 409.
    auto slug = tx.one("SELECT slug, kind FROM tenants WHERE id = ?", {p.tenantId});
    if (slug->text(1) != "company") {
      reject(409, "not_a_company", "Im privaten Bereich gibt es keine weiteren Mitglieder.");
    }
    // Example: a slug "acme" with the name "Anna Maria Schmidt" gives "acme.anna.schmidt". The
    // base is then cut to 36 bytes, and any trailing dot or hyphen left by the cut is removed.
    auto base = slug->text(0) + "." + personLoginPart(name);
    if (base.size() > 36) base.resize(36);
    while (!base.empty() && (base.back() == '.' || base.back() == '-')) base.pop_back();
    auto login = base;
    // If "acme.anna.schmidt" is taken, "acme.anna.schmidt2" is tried, then 3 and so on; the digits
    // are added to the already shortened base.
    for (int n = 2; tx.one("SELECT 1 FROM users WHERE login_name = ?", {login}); ++n) {
      login = base + std::to_string(n);
    }
    // Runs after the login search; a rejection here rolls back the whole transaction.
    if (!email.empty() && tx.one("SELECT 1 FROM users WHERE email = ?", {email})) {
      reject(409, "email_taken",
             "Zu dieser E-Mail gibt es schon ein Konto. Lade die Person lieber ein.");
    }
    auto userId = newUuid();
    // home_tenant_id is set to the creating tenant, which is what requireAccountOfThisCompany
    // later requires before issuing another code.
    tx.exec(
        "INSERT INTO users (id, email, login_name, name, home_tenant_id, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {userId, email.empty() ? store::null() : store::Value{email}, login, name, p.tenantId,
         env.clock.nowMs()});
    addMembership(tx, env, p.tenantId, userId, role);
    auto code = issueStartCode(tx, env, p, userId);
    return nlohmann::json{{"userId", userId},
                          {"loginName", login},
                          {"startCode", code},
                          {"role", role},
                          {"name", name}};
  });
  return http::Response::json(201, answer);
}

void requireMember(store::Tx& tx, const Principal& p, const std::string& userId) {
  if (!tx.one("SELECT 1 FROM memberships WHERE tenant_id = ? AND user_id = ?",
              {p.tenantId, userId})) {
    reject(404, "not_found", "Diese Person gehört nicht zu Deiner Firma.");
  }
}

// A start code sets the password of the whole account. A company may only hand one out for an
// account it created and that is used nowhere else; anybody with an account of their own (their
// own company, a personal space, another company) keeps it in their own hands.
void requireAccountOfThisCompany(store::Tx& tx, const Principal& p, const std::string& userId) {
  // A code is allowed only if the home tenant is this tenant and the user has no membership in any
  // other tenant; a missing user or a NULL home tenant also gives 409.
  auto home = tx.one("SELECT home_tenant_id FROM users WHERE id = ?", {userId});
  bool elsewhere =
      tx.one("SELECT 1 FROM memberships WHERE user_id = ? AND tenant_id <> ?", {userId, p.tenantId})
          .has_value();
  if (!home || home->isNull(0) || home->text(0) != p.tenantId || elsewhere) {
    reject(409, "own_account",
           "Diese Person nutzt ihr Konto auch außerhalb Deiner Firma. Einen Startcode kann "
           "nur sie selbst bekommen: Bitte sie, ihr Passwort selbst zu ändern.");
  }
}

http::Response startCode(http::Request& req, Env& env, const Principal& p) {
  auto userId = req.params["id"];
  auto code = env.store->transaction([&](store::Tx& tx) {
    // The membership check runs first, so people outside the tenant get 404 rather than the 409
    // below.
    requireMember(tx, p, userId);
    requireAccountOfThisCompany(tx, p, userId);
    return issueStartCode(tx, env, p, userId);
  });
  return ok({{"startCode", code}});
}

// Only an owner makes or touches owners, and a company never loses its last owner.
void guardOwnerChange(store::Tx& tx, const Principal& p, const std::string& userId,
                      const std::string& newRole) {
  // Removal passes an empty new role, which counts as leaving the owner role, so removing the last
  // owner is blocked the same way as demoting them.
  auto current = tx.one("SELECT role FROM memberships WHERE tenant_id = ? AND user_id = ?",
                        {p.tenantId, userId});
  if (!current) reject(404, "not_found", "Diese Person gehört nicht zu Deiner Firma.");
  bool touchesOwner = current->text(0) == "owner" || newRole == "owner";
  if (touchesOwner && p.role != "owner") {
    reject(403, "forbidden", "Inhaber ernennen oder ändern darf nur ein Inhaber.");
  }
  if (current->text(0) == "owner" && newRole != "owner") {
    // The count includes the target. Example: two owners, one demoted → count 2, allowed; one
    // owner → count 1, rejected with 409.
    auto owners = tx.one("SELECT COUNT(*) FROM memberships WHERE tenant_id = ? AND role = 'owner'",
                         {p.tenantId});
    if (owners->integer(0) <= 1) {
      reject(409, "last_owner", "Eine Firma braucht mindestens einen Inhaber.");
    }
  }
}

http::Response changeRole(http::Request& req, Env& env, const Principal& p) {
  auto role = textField(bodyObject(req), "role").value_or("");
  // Unlike create, owner is accepted here; guardOwnerChange limits it to callers who are owners.
  if (!validRole(role)) reject(422, "invalid_field", "Diese Rolle gibt es nicht.");
  auto userId = req.params["id"];
  env.store->transaction([&](store::Tx& tx) {
    guardOwnerChange(tx, p, userId, role);
    tx.exec("UPDATE memberships SET role = ? WHERE tenant_id = ? AND user_id = ?",
            {role, p.tenantId, userId});
  });
  return ok({{"userId", userId}, {"role", role}});
}

http::Response removeMember(http::Request& req, Env& env, const Principal& p) {
  auto userId = req.params["id"];
  env.store->transaction([&](store::Tx& tx) {
    guardOwnerChange(tx, p, userId, "");
    tx.exec("DELETE FROM memberships WHERE tenant_id = ? AND user_id = ?", {p.tenantId, userId});
    tx.exec("UPDATE memberships SET stand_in_id = NULL WHERE tenant_id = ? AND stand_in_id = ?",
            {p.tenantId, userId});
  });
  return http::Response::noContent();
}

nlohmann::json settingsOf(store::Tx& tx, const Principal& p) {
  auto r = tx.one(
      "SELECT digest_mail, stand_in_id FROM memberships WHERE tenant_id = ? AND "
      "user_id = ?",
      {p.tenantId, p.userId});
  // Reads the caller's own membership row, so it assumes the principal is a member of the tenant.
  return {{"digestMail", r->boolean(0)},
          {"standInId", r->isNull(1) ? nlohmann::json(nullptr) : nlohmann::json(r->text(1))}};
}

http::Response getSettings(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) { return ok(settingsOf(tx, p)); });
}

http::Response putSettings(http::Request& req, Env& env, const Principal& p) {
  auto body = bodyObject(req);
  auto digest = boolField(body, "digestMail");
  bool standInGiven = body.contains("standInId");
  auto standIn = textField(body, "standInId");
  return env.store->transaction([&](store::Tx& tx) {
    if (digest) {
      tx.exec("UPDATE memberships SET digest_mail = ? WHERE tenant_id = ? AND user_id = ?",
              {std::int64_t{*digest}, p.tenantId, p.userId});
    }
    if (standInGiven) {
      if (standIn && !standIn->empty()) {
        if (*standIn == p.userId) {
          reject(422, "invalid_stand_in", "Du kannst Dich nicht selbst vertreten.");
        }
        auto member = tx.one("SELECT role FROM memberships WHERE tenant_id = ? AND user_id = ?",
                             {p.tenantId, *standIn});
        if (!member || member->text(0) == "guest") {
          reject(422, "invalid_stand_in",
                 "Als Vertretung geht nur jemand aus Deiner Firma, der kein Gast ist.");
        }
      }
      tx.exec("UPDATE memberships SET stand_in_id = ? WHERE tenant_id = ? AND user_id = ?",
              {standIn && !standIn->empty() ? store::Value{*standIn} : store::null(), p.tenantId,
               p.userId});
    }
    // Answers with the values as stored after the updates, not the request body.
    return ok(settingsOf(tx, p));
  });
}

}  // namespace

void addMemberRoutes(Registrar& r) {
  r.signedIn("GET", "/api/members", list);
  r.admin("POST", "/api/members", create);
  r.admin("POST", "/api/members/:id/start-code", startCode);
  r.admin("PATCH", "/api/members/:id", changeRole);
  r.admin("DELETE", "/api/members/:id", removeMember);
  r.signedIn("GET", "/api/people/me/settings", getSettings);
  r.signedIn("PUT", "/api/people/me/settings", putSettings);
}

}  // namespace quandel::identity
