/*
 * Serves the signed-in user's spaces, meaning the tenants they are members of: listing them,
 * claiming a personal space, a per-space summary and switching the current space. All reads go
 * through one query that orders company spaces before the personal one, each group by name.
 * Switching keeps the same session and only answers a fresh sign-in answer for the target tenant.
 */
#include "identity/accounts.hpp"
#include "identity/input.hpp"
#include "identity/personal_space.hpp"
#include "identity/routes_internal.hpp"

namespace quandel::identity {
namespace {

// Marks a row as home or current by comparing its tenant id, so the caller decides which id counts
// as current.
nlohmann::json spaceItem(const store::Row& r, const std::string& homeId,
                         const std::string& currentId) {
  return {{"tenantId", r.text(0)},
          {"kind", r.text(1)},
          {"name", r.text(2)},
          {"home", r.text(0) == homeId},
          {"current", r.text(0) == currentId}};
}

// The CASE sorts company spaces (0) before personal ones (1), then by name within each group.
constexpr const char* kSpacesOfUser =
    "SELECT t.id, t.kind, t.name FROM memberships m JOIN tenants t ON t.id = m.tenant_id "
    "WHERE m.user_id = ? ORDER BY CASE WHEN t.kind = 'personal' THEN 1 ELSE 0 END, t.name";

std::string homeOf(store::Tx& tx, const std::string& userId) {
  auto r = tx.one("SELECT home_tenant_id FROM users WHERE id = ?", {userId});
  // Empty when the user row is missing, so no space is then marked home.
  return r ? r->text(0) : "";
}

http::Response list(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto home = homeOf(tx, p.userId);
    auto items = nlohmann::json::array();
    bool hasPersonal = false;
    for (const auto& r : tx.query(kSpacesOfUser, {p.userId})) {
      // Reports whether any membership is personal, so the client can offer creating one when none
      // exists.
      hasPersonal = hasPersonal || r.text(1) == "personal";
      items.push_back(spaceItem(r, home, p.tenantId));
    }
    return ok({{"items", items}, {"currentTenantId", p.tenantId}, {"hasPersonal", hasPersonal}});
  });
}

http::Response personal(http::Request&, Env& env, const Principal& p) {
  // claimPersonalSpace runs before the read and returns the tenant id, which is then looked up for
  // the answer.
  auto id = claimPersonalSpace(env, p.userId);
  return env.store->read([&](store::Tx& tx) {
    auto r = tx.one("SELECT id, kind, name FROM tenants WHERE id = ?", {id});
    return ok({{"space", spaceItem(*r, homeOf(tx, p.userId), p.tenantId)}});
  });
}

http::Response overview(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto items = nlohmann::json::array();
    for (const auto& r : tx.query(kSpacesOfUser, {p.userId})) {
      items.push_back(
          {{"tenantId", r.text(0)}, {"myTasks", 0}, {"myOverdue", 0}, {"newDocuments", 0}});
    }
    return ok({{"items", items}});
  });
}

// Only a tenant the user is a member of can be the target; any other id, including an empty one,
// answers 404.
http::Response switchSpace(http::Request& req, Env& env, const Principal& p) {
  auto target = textField(bodyObject(req), "tenantId").value_or("");
  return env.store->read([&](store::Tx& tx) {
    auto r = tx.one(
        "SELECT t.id, t.kind, t.name FROM memberships m JOIN tenants t ON t.id = m.tenant_id "
        "WHERE m.user_id = ? AND m.tenant_id = ?",
        {p.userId, target});
    if (!r) reject(404, "not_found", "Zu diesem Bereich gehörst Du nicht.");
    // Reuses the session's stored expiry, so switching spaces does not lengthen the session.
    auto expires =
        tx.one("SELECT expires_at FROM sessions WHERE id = ?", {p.sessionId})->integer(0);
    auto answer = sessionAnswer(tx, env, p.userId, target, {p.sessionId, expires});
    // current is marked against the target, not the caller's present tenant, because the answer
    // describes the state after switching.
    answer["space"] = spaceItem(*r, homeOf(tx, p.userId), target);
    return ok(answer);
  });
}

}  // namespace

void addSpaceRoutes(Registrar& r) {
  r.signedIn("GET", "/api/spaces", list);
  r.signedIn("POST", "/api/spaces/personal", personal);
  r.signedIn("GET", "/api/spaces/overview", overview);
  r.signedIn("POST", "/api/auth/switch", switchSpace);
}

}  // namespace quandel::identity
