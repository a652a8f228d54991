/*
 * Writes tenants, memberships and outbox mails through the caller's store transaction.
 * createTenant picks a free slug by counting up from the slugified name and retries when the
 * insert meets a conflict; ensurePersonalSpace returns an existing owned personal space before
 * building one from createTenant and addMembership.
 */
#include "identity/accounts.hpp"

#include "identity/crypto.hpp"
#include "identity/names.hpp"

namespace quandel::identity {

std::string createTenant(store::Tx& tx, Env& env, const NewTenant& t) {
  auto id = newUuid();
  auto base = slugify(t.name);
  auto slug = base;
  int n = 2;
  // Moves on to the first slug no committed space holds.
  auto chooseFree = [&] {
    while (tx.one("SELECT 1 FROM tenants WHERE slug = ?", {slug})) {
      slug = base + "-" + std::to_string(n++);
    }
    if (env.slugChosen) env.slugChosen(slug);
  };
  chooseFree();
  // Another sign-up with the same name may take the slug between the check and the insert (on
  // PostgreSQL both run at once); then the next free number is used instead of failing.
  while (
      !tx.one("INSERT INTO tenants (id, kind, name, slug, sample_data, pack, created_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (slug) DO NOTHING RETURNING id",
              {id, t.kind, t.name, slug, std::int64_t{t.sampleData}, store::optionalText(t.pack),
               env.clock.nowMs()})) {
    // No row returned means ON CONFLICT skipped the insert because the slug was taken meanwhile;
    // the next number is checked for freedom again before retrying.
    slug = base + "-" + std::to_string(n++);
    chooseFree();
  }
  return id;
}

void addMembership(store::Tx& tx, Env& env, const std::string& tenantId, const std::string& userId,
                   const std::string& role) {
  // A second membership for the same tenant and user is silently ignored and the existing role
  // stays.
  tx.exec(
      "INSERT INTO memberships (tenant_id, user_id, role, created_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (tenant_id, user_id) DO NOTHING",
      {tenantId, userId, role, env.clock.nowMs()});
}

std::string ensurePersonalSpace(store::Tx& tx, Env& env, const std::string& userId) {
  auto existing = tx.one(
      "SELECT t.id FROM tenants t JOIN memberships m ON m.tenant_id = t.id "
      "WHERE m.user_id = ? AND t.kind = 'personal' AND m.role = 'owner'",
      {userId});
  if (existing) return existing->text(0);
  auto user = tx.one("SELECT name FROM users WHERE id = ?", {userId});
  auto id = createTenant(tx, env, {"personal", "Privat", false, std::nullopt});
  // The slug derived from the name is replaced by "privat-" plus the first eight hex digits of the
  // new id.
  tx.exec("UPDATE tenants SET slug = ? WHERE id = ?", {"privat-" + id.substr(0, 8), id});
  addMembership(tx, env, id, userId, "owner");
  (void)user;
  return id;
}

void queueMail(store::Tx& tx, Env& env, const std::string& tenantId, const std::string& to,
               const std::string& kind, const std::string& subject, const std::string& body) {
  // An empty tenantId is stored as NULL rather than as empty text.
  tx.exec(
      "INSERT INTO mail_outbox (id, tenant_id, to_addr, subject, body, kind, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {newUuid(), tenantId.empty() ? store::null() : store::Value{tenantId}, to, subject, body,
       kind, env.clock.nowMs()});
}

}  // namespace quandel::identity
