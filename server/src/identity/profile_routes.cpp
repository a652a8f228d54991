/*
 * Serves the signed-in user's own profile: reading and changing name, salutation and start view,
 * storing and removing an avatar image, handing out avatars of the caller's tenant, and, when
 * appearance/prefs.hpp is present, appearance preferences. Every handler is registered through
 * Registrar::signedIn, so it receives a checked Principal and runs inside guarded. Reads go
 * through store->read and writes through store->transaction. Input is validated before any
 * transaction opens, so a rejected request writes nothing. addProfileRoutes at the end wires the
 * handlers to their paths.
 */
#include <ctime>

#include "identity/avatar.hpp"
#include "identity/input.hpp"
#include "identity/routes_internal.hpp"

#if __has_include("appearance/prefs.hpp")
#include "appearance/prefs.hpp"
// Defined only when the header is found, so the two appearance handlers and their routes are
// compiled in only then.
#define QUANDEL_HAS_APPEARANCE 1
#endif

namespace quandel::identity {
namespace {

// The accepted values of startView; knownStartView scans them one by one.
const char* const kStartViews[] = {"chat",      "heute",    "ablage",    "projekte",
                                   "kalender",  "postfach", "formulare", "ablaeufe",
                                   "dokumente", "aktionen", "team",      "suche"};

// The match is exact and case-sensitive, so "Chat" is refused while "chat" passes.
bool knownStartView(const std::string& v) {
  for (auto s : kStartViews) {
    if (v == s) return true;
  }
  return false;
}

// Formats epoch milliseconds as UTC in ISO 8601 with milliseconds; for example, 1500 gives seconds
// 1 and a remainder of 500, so "1970-01-01T00:00:01.500Z". gmtime_r fills the local tm rather than
// a shared buffer.
std::string isoTime(std::int64_t ms) {
  std::time_t secs = ms / 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

// "avatar IS NOT NULL" yields hasAvatar without loading the image. NULL email and login_name
// become JSON null. "hints" repeats salutation and startView.
nlohmann::json profileOf(store::Tx& tx, const Principal& p) {
  auto r = tx.one(
      "SELECT u.name, u.email, u.salutation, u.start_view, u.avatar IS NOT NULL, u.login_name "
      "FROM users u WHERE u.id = ?",
      {p.userId});
  return {{"id", p.userId},
          {"name", r->text(0)},
          {"email", r->isNull(1) ? nlohmann::json(nullptr) : nlohmann::json(r->text(1))},
          {"loginName", r->isNull(5) ? nlohmann::json(nullptr) : nlohmann::json(r->text(5))},
          {"role", p.role},
          {"salutation", r->text(2)},
          {"startView", r->text(3)},
          {"hasAvatar", r->boolean(4)},
          {"hints", {{"salutation", r->text(2)}, {"startView", r->text(3)}}}};
}

http::Response getProfile(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) { return ok(profileOf(tx, p)); });
}

// Each of the three fields is optional, and a field that is absent stays unchanged. All checks run
// before the transaction, so one bad field means no field is written.
http::Response putProfile(http::Request& req, Env& env, const Principal& p) {
  auto body = bodyObject(req);
  auto name = textField(body, "name");
  auto salutation = textField(body, "salutation");
  auto startView = textField(body, "startView");
  // size() counts bytes of the text, not letters. reject does not return here; guarded turns it
  // into the 422 answer.
  if (name && (name->size() < 2 || name->size() > 120)) {
    reject(422, "invalid_field", "Bitte gib Deinen Namen an (2 bis 120 Zeichen).",
           {{"field", "name"}});
  }
  if (salutation && *salutation != "du" && *salutation != "sie") {
    reject(422, "invalid_field", "Die Anrede ist „du“ oder „sie“.", {{"field", "salutation"}});
  }
  if (startView && !knownStartView(*startView)) {
    reject(422, "invalid_field", "Diesen Startbereich gibt es nicht.", {{"field", "startView"}});
  }
  // One UPDATE per supplied field, all in one transaction. The answer is read in the same
  // transaction, so it already shows the new values.
  return env.store->transaction([&](store::Tx& tx) {
    if (name) tx.exec("UPDATE users SET name = ? WHERE id = ?", {*name, p.userId});
    if (salutation) {
      tx.exec("UPDATE users SET salutation = ? WHERE id = ?", {*salutation, p.userId});
    }
    if (startView) tx.exec("UPDATE users SET start_view = ? WHERE id = ?", {*startView, p.userId});
    return ok(profileOf(tx, p));
  });
}

http::Response putAvatar(http::Request& req, Env& env, const Principal& p) {
  // A missing dataUrl becomes "" and goes through checkAvatar like any other input.
  auto dataUrl = textField(bodyObject(req), "dataUrl").value_or("");
  // Any problem other than the two handled below passes on to the store step.
  auto check = checkAvatar(dataUrl, kAvatarMaxBytes);
  if (check.problem == AvatarProblem::tooLarge) {
    reject(413, "too_large", "Das Foto ist zu groß (höchstens 512 KB).");
  }
  if (check.problem == AvatarProblem::notAnImage) {
    reject(415, "unsupported_type", "Nimm bitte ein JPEG- oder PNG-Bild.");
  }
  // The client's string is not stored as is; the stored value is rebuilt from the checked image,
  // and that rebuilt value is also echoed back.
  auto stored = toDataUrl(check.image);
  env.store->transaction([&](store::Tx& tx) {
    tx.exec("UPDATE users SET avatar = ? WHERE id = ?", {stored, p.userId});
  });
  return ok({{"ok", true}, {"dataUrl", stored}});
}

// Answers 204 whether or not an avatar was set.
http::Response deleteAvatar(http::Request&, Env& env, const Principal& p) {
  env.store->transaction(
      [&](store::Tx& tx) { tx.exec("UPDATE users SET avatar = NULL WHERE id = ?", {p.userId}); });
  return http::Response::noContent();
}

// Someone's picture, only for members of the caller's tenant.
http::Response avatarOf(Env& env, const Principal& p, const std::string& userId) {
  // The join with the caller's tenant means a user of another tenant yields no row. That gives the
  // same 404 as a missing picture, so the answer does not show whether the user exists.
  auto r = env.store->read([&](store::Tx& tx) {
    return tx.one(
        "SELECT u.avatar FROM users u JOIN memberships m ON m.user_id = u.id "
        "WHERE u.id = ? AND m.tenant_id = ?",
        {userId, p.tenantId});
  });
  // No row, a NULL avatar, or text that fromDataUrl cannot read all end in 404.
  auto image = r && !r->isNull(0) ? fromDataUrl(r->text(0)) : std::nullopt;
  if (!image) reject(404, "not_found", "Dazu gibt es kein Foto.");
  return imageResponse(*image, "profilfoto");
}

// Returns every avatar in the tenant as the stored text, without decoding it. With no ORDER BY,
// the order is whatever the query returns.
http::Response teamAvatars(http::Request&, Env& env, const Principal& p) {
  return env.store->read([&](store::Tx& tx) {
    auto items = nlohmann::json::array();
    for (const auto& r :
         tx.query("SELECT u.id, u.avatar FROM users u JOIN memberships m ON m.user_id = u.id "
                  "WHERE m.tenant_id = ? AND u.avatar IS NOT NULL",
                  {p.tenantId})) {
      items.push_back({{"userId", r.text(0)}, {"dataUrl", r.text(1)}});
    }
    return ok({{"items", items}});
  });
}

#ifdef QUANDEL_HAS_APPEARANCE
namespace appearance = quandel::core::appearance;

// Without a row, prefs are normalised from an empty object and updatedAt is null. Stored text that
// does not parse becomes a discarded JSON value, because exceptions are turned off, and it is
// passed to normaliseAppearance as is.
http::Response getAppearance(http::Request&, Env& env, const Principal& p) {
  auto r = env.store->read([&](store::Tx& tx) {
    return tx.one("SELECT prefs, updated_at FROM appearance WHERE user_id = ?", {p.userId});
  });
  auto stored = r ? nlohmann::json::parse(r->text(0), nullptr, false) : nlohmann::json::object();
  return ok({{"prefs", appearance::normaliseAppearance(stored)},
             {"updatedAt", r ? nlohmann::json(isoTime(r->integer(1))) : nlohmann::json(nullptr)}});
}

http::Response putAppearance(http::Request& req, Env& env, const Principal& p) {
  auto patch = bodyObject(req);
  // Reading, merging and writing happen in one transaction. ON CONFLICT turns the first save into
  // an insert and every later save into an update of the same row.
  return env.store->transaction([&](store::Tx& tx) {
    auto r = tx.one("SELECT prefs FROM appearance WHERE user_id = ?", {p.userId});
    auto stored = r ? nlohmann::json::parse(r->text(0), nullptr, false) : nlohmann::json::object();
    auto merged = appearance::mergeAppearance(stored, patch);
    tx.exec(
        "INSERT INTO appearance (user_id, prefs, updated_at) VALUES (?, ?, ?) "
        "ON CONFLICT (user_id) DO UPDATE SET prefs = excluded.prefs, "
        "updated_at = excluded.updated_at",
        {p.userId, merged.dump(), env.clock.nowMs()});
    // Answers the merged value as stored, without normalising it and without updatedAt.
    return ok({{"prefs", merged}});
  });
}
#endif

}  // namespace

// Every route requires a signed-in user. The two avatar GETs share avatarOf, so the caller's own
// picture also goes through the membership join for the token's tenant.
void addProfileRoutes(Registrar& r) {
  r.signedIn("GET", "/api/profile", getProfile);
  r.signedIn("PUT", "/api/profile", putProfile);
  r.signedIn("PUT", "/api/profile/avatar", putAvatar);
  r.signedIn("DELETE", "/api/profile/avatar", deleteAvatar);
  r.signedIn("GET", "/api/profile/avatar", [](http::Request&, Env& env, const Principal& p) {
    return avatarOf(env, p, p.userId);
  });
  r.signedIn("GET", "/api/members/:id/avatar",
             [](http::Request& req, Env& env, const Principal& p) {
               // "id" is filled from the :id segment of the pattern.
               return avatarOf(env, p, req.params["id"]);
             });
  r.signedIn("GET", "/api/team/avatars", teamAvatars);
#ifdef QUANDEL_HAS_APPEARANCE
  r.signedIn("GET", "/api/profile/appearance", getAppearance);
  r.signedIn("PUT", "/api/profile/appearance", putAppearance);
#endif
}

}  // namespace quandel::identity
