/*
 * Lists the core schema migrations as one ordered table that openDatabase applies to both
 * backends. Each entry pairs a name with two lists of SQL statements. The first three entries fill
 * only the first list, with tables and indexes, while the identity announcements fill only the
 * second, with a plpgsql function and triggers. Tables come before the tables whose foreign keys
 * point at them, and rows whose foreign keys say ON DELETE CASCADE vanish with their user or
 * tenant. Columns such as invited_by, created_by and mail_outbox.tenant_id have no foreign key and
 * keep their values.
 */
#include "store/schema.hpp"

namespace quandel::store {

// Times are milliseconds since the epoch; flags are 0/1 integers so both backends read alike.
const std::vector<Migration>& coreMigrations() {
  // Uniqueness lives in the schema: one membership per tenant and user, one tenant per slug and
  // one invite per token hash. Email and login_name appear at most once each, while NULL may
  // repeat. personal_spaces is one-to-one because user_id is its key and tenant_id is unique, and
  // its backfill gives each owner of personal spaces the smallest id. The trigger function
  // notifies on the literal channel that kIdentityTopic also names, so the two must stay equal.
  // Its triggers fire per updated or deleted row but not on insert, and as AFTER triggers their
  // NULL return is ignored.
  static const std::vector<Migration> list = {
      {"core-001-identity",
       {
           R"(CREATE TABLE tenants (
                id TEXT PRIMARY KEY,
                kind TEXT NOT NULL CHECK (kind IN ('company', 'personal')),
                name TEXT NOT NULL,
                slug TEXT NOT NULL UNIQUE,
                sandbox BIGINT NOT NULL DEFAULT 0,
                require_2fa BIGINT NOT NULL DEFAULT 0,
                sample_data BIGINT NOT NULL DEFAULT 0,
                pack TEXT,
                created_at BIGINT NOT NULL))",
           R"(CREATE TABLE users (
                id TEXT PRIMARY KEY,
                email TEXT UNIQUE,
                login_name TEXT UNIQUE,
                name TEXT NOT NULL,
                password_hash TEXT,
                developer BIGINT NOT NULL DEFAULT 0,
                totp_secret TEXT,
                totp_pending TEXT,
                totp_last_step BIGINT NOT NULL DEFAULT 0,
                home_tenant_id TEXT,
                salutation TEXT NOT NULL DEFAULT 'du',
                start_view TEXT NOT NULL DEFAULT 'chat',
                avatar TEXT,
                consent_version TEXT,
                consent_at BIGINT,
                created_at BIGINT NOT NULL))",
           R"(CREATE TABLE memberships (
                tenant_id TEXT NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member', 'guest')),
                digest_mail BIGINT NOT NULL DEFAULT 0,
                stand_in_id TEXT,
                created_at BIGINT NOT NULL,
                PRIMARY KEY (tenant_id, user_id)))",
           "CREATE INDEX memberships_user ON memberships (user_id)",
           R"(CREATE TABLE sessions (
                id TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at BIGINT NOT NULL,
                expires_at BIGINT NOT NULL,
                revoked_at BIGINT,
                user_agent TEXT))",
           "CREATE INDEX sessions_user ON sessions (user_id)",
           R"(CREATE TABLE recovery_codes (
                id TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                code_hash TEXT NOT NULL,
                used_at BIGINT))",
           "CREATE INDEX recovery_codes_user ON recovery_codes (user_id)",
           R"(CREATE TABLE login_tickets (
                id_hash TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                step TEXT NOT NULL CHECK (step IN ('totp', 'password')),
                tenant_id TEXT,
                attempts BIGINT NOT NULL DEFAULT 0,
                expires_at BIGINT NOT NULL,
                used_at BIGINT))",
           R"(CREATE TABLE start_codes (
                id TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                code_hash TEXT NOT NULL,
                created_by TEXT,
                expires_at BIGINT NOT NULL,
                used_at BIGINT))",
           "CREATE INDEX start_codes_user ON start_codes (user_id)",
           R"(CREATE TABLE invites (
                id TEXT PRIMARY KEY,
                token_hash TEXT NOT NULL UNIQUE,
                tenant_id TEXT NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
                email TEXT NOT NULL,
                role TEXT NOT NULL CHECK (role IN ('admin', 'member', 'guest')),
                invited_by TEXT,
                created_at BIGINT NOT NULL,
                expires_at BIGINT NOT NULL,
                accepted_at BIGINT,
                accepted_by TEXT))",
           "CREATE INDEX invites_tenant ON invites (tenant_id)",
           R"(CREATE TABLE mail_outbox (
                id TEXT PRIMARY KEY,
                tenant_id TEXT,
                to_addr TEXT NOT NULL,
                subject TEXT NOT NULL,
                body TEXT NOT NULL,
                kind TEXT NOT NULL,
                created_at BIGINT NOT NULL,
                sent_at BIGINT))",
           R"(CREATE TABLE appearance (
                user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
                prefs TEXT NOT NULL,
                updated_at BIGINT NOT NULL))",
       },
       {}},
      // Attempt counters of the sign-in, sign-up and invitation limits, shared by all instances.
      {"core-002-rate-limits",
       {
           R"(CREATE TABLE rate_limits (
                bucket TEXT PRIMARY KEY,
                window_start BIGINT NOT NULL,
                expires_at BIGINT NOT NULL,
                hits BIGINT NOT NULL))",
           "CREATE INDEX rate_limits_expiry ON rate_limits (expires_at)",
       },
       {}},
      // At most one personal space per user, even when two requests ask for it at once. Spaces
      // created before this table existed are claimed here, the oldest id per user.
      {"core-003-personal-spaces",
       {
           R"(CREATE TABLE personal_spaces (
                user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
                tenant_id TEXT NOT NULL UNIQUE REFERENCES tenants(id) ON DELETE CASCADE))",
           R"(INSERT INTO personal_spaces (user_id, tenant_id)
                SELECT m.user_id, MIN(t.id) FROM tenants t JOIN memberships m ON m.tenant_id = t.id
                WHERE t.kind = 'personal' AND m.role = 'owner' GROUP BY m.user_id)",
       },
       {}},
      // Other server instances keep signed-in sessions in memory; every commit that changes a
      // session, account, membership or space announces itself to them (delivered on commit,
      // repeated announcements of one transaction folded into one). SQLite has one server only.
      {"core-004-identity-announcements",
       {},
       {
           R"(CREATE FUNCTION quandel_announce_identity() RETURNS trigger LANGUAGE plpgsql AS $$
                BEGIN
                  PERFORM pg_notify('quandel_identity', '');
                  RETURN NULL;
                END $$)",
           "CREATE TRIGGER sessions_announce AFTER UPDATE OR DELETE ON sessions FOR EACH ROW "
           "EXECUTE FUNCTION quandel_announce_identity()",
           "CREATE TRIGGER users_announce AFTER UPDATE OR DELETE ON users FOR EACH ROW "
           "EXECUTE FUNCTION quandel_announce_identity()",
           "CREATE TRIGGER memberships_announce AFTER UPDATE OR DELETE ON memberships FOR EACH "
           "ROW EXECUTE FUNCTION quandel_announce_identity()",
           "CREATE TRIGGER tenants_announce AFTER UPDATE OR DELETE ON tenants FOR EACH ROW "
           "EXECUTE FUNCTION quandel_announce_identity()",
       }},
  };
  // The vector is built once, on the first call, by a static local whose initialization C++ makes
  // thread-safe, and every caller gets a reference to that same object for the rest of the
  // program.
  return list;
}

}  // namespace quandel::store
