/*
 * Handles account sign-up: a GET reports whether sign-up is open and a POST validates the form,
 * then creates the user and either a company tenant with an owner membership or a personal space.
 * Robot checks (a hidden field and a minimum fill time) run first, then field checks, and only
 * then the per-IP limit, so rejected forms are not counted. The user row, the tenant, the home
 * tenant link and the welcome mail are written in one transaction, and a duplicate address is
 * answered with 409 whether it is seen by the lookup or by a conflicting insert.
 */
#include <cstdlib>

#include "identity/accounts.hpp"
#include "identity/crypto.hpp"
#include "identity/input.hpp"
#include "identity/names.hpp"
#include "identity/routes_internal.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {
namespace {

// A person needs a few seconds to fill the form; faster submissions come from robots.
constexpr std::int64_t kMinFillMs = 3000;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "Jörg" is 5 bytes but 4
// characters, so the 2 to 120 limits are in characters, not bytes.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Accepts English and German spellings and maps them to the two stored kinds; anything else,
// including an empty string, is refused with 422.
std::string kindOf(const std::string& raw) {
  if (raw == "company" || raw == "firma") return "company";
  if (raw == "personal" || raw == "privat" || raw == "private") return "personal";
  reject(422, "invalid_kind", "Wähle bitte, ob Du als Privatperson oder als Firma startest.");
}

http::Response signup(http::Request& req, Env& env) {
  if (!env.signupOpen) {
    reject(403, "signup_closed", "Neue Konten legen wir gerade selbst an. Schreib uns kurz.");
  }
  auto body = bodyObject(req);

  // Robots fill the invisible field: answer as if it worked and create nothing.
  if (!textField(body, "website").value_or("").empty()) return ok({{"ok", true}});
  // Checked only when the client sent a number; a missing or non-numeric startedAt skips the
  // check. Example: startedAt 1000 and now 2500 give 1500 ms, below 3000, so 422.
  if (auto started = body.find("startedAt"); started != body.end() && started->is_number()) {
    auto elapsed = env.clock.nowMs() - started->get<std::int64_t>();
    if (elapsed < kMinFillMs) {
      reject(422, "too_fast",
             "Das ging zu schnell. Warte kurz und schick das Formular noch einmal.");
    }
  }

  auto kind = kindOf(textField(body, "kind").value_or(""));
  auto name = textField(body, "name").value_or("");
  auto email = normaliseLogin(textField(body, "email").value_or(""));
  auto password = rawText(body, "password").value_or("");
  std::string company;
  // The company name is read and checked only for company sign-ups; personal ones leave it empty.
  if (kind == "company") {
    company = textField(body, "company").value_or("");
    if (characters(company) < 2 || characters(company) > 120) {
      reject(422, "invalid_field", "Wie heißt Deine Firma?", {{"field", "company"}});
    }
  }
  if (characters(name) < 2 || characters(name) > 120) {
    reject(422, "invalid_field", "Wie heißt Du?", {{"field", "name"}});
  }
  if (!isEmail(email)) {
    reject(422, "invalid_field", "Bitte gib eine gültige E-Mail an.", {{"field", "email"}});
  }
  if (!passwordLengthOk(password)) {
    reject(422, "weak_password", "Das Passwort braucht mindestens 10 und höchstens 200 Zeichen.",
           {{"field", "password"}});
  }
  if (boolField(body, "acceptTerms") != true) {
    reject(422, "terms_required", "Bitte stimme den Nutzungsbedingungen zu.",
           {{"field", "acceptTerms"}});
  }
  // Sample data and pack apply only to company sign-ups; a pack that is empty or longer than 40
  // bytes is dropped rather than refused.
  bool sampleData = kind == "company" && boolField(body, "sampleData").value_or(false);
  auto pack = kind == "company" ? textField(body, "pack") : std::nullopt;
  if (pack && (pack->empty() || pack->size() > 40)) pack.reset();

  // Counted only for complete sign-ups: a typo in the form must not lock a person out.
  limitOrReject(env, "signup-ip:" + clientIp(req), 5, kHour);
  // Hashing happens before the transaction starts, so the slow password hash does not hold it
  // open.
  auto hash = hashPassword(password);
  // Shared by the lookup inside the transaction and the conflict handler, so both races and plain
  // duplicates give the same 409 answer.
  auto duplicate = [] {
    reject(409, "email_taken",
           "Zu dieser E-Mail gibt es schon ein Konto. Melde Dich an oder nimm eine andere Adresse.",
           {{"field", "email"}});
  };
  try {
    auto ids = env.store->transaction([&](store::Tx& tx) {
      if (tx.one("SELECT 1 FROM users WHERE email = ?", {email})) duplicate();
      auto userId = newUuid();
      auto now = env.clock.nowMs();
      tx.exec(
          "INSERT INTO users (id, email, name, password_hash, consent_version, consent_at, "
          "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {userId, email, name, hash, kConsentVersion, now, now});
      std::string tenantId;
      if (kind == "company") {
        // A company sign-up gets a new tenant and becomes its owner; a personal one gets its
        // personal space instead.
        tenantId = createTenant(tx, env, {"company", company, sampleData, pack});
        addMembership(tx, env, tenantId, userId, "owner");
      } else {
        tenantId = ensurePersonalSpace(tx, env, userId);
      }
      // The new tenant becomes the home tenant, which landing and the space list later use to mark
      // the home space.
      tx.exec("UPDATE users SET home_tenant_id = ? WHERE id = ?", {tenantId, userId});
      // The mail is queued through the same transaction, so it is not sent for a sign-up that
      // rolls back.
      queueMail(tx, env, tenantId, email, "confirm-address", "Willkommen bei Quandel",
                "Hallo " + firstName(name) +
                    ",\n\nschön, dass Du da bist. Bitte bestätige Deine Adresse: " + env.publicUrl +
                    "/login\n");
      return std::make_pair(userId, tenantId);
    });
    return http::Response::json(201,
                                {{"ok", true}, {"userId", ids.first}, {"tenantId", ids.second}});
  } catch (const store::ConflictError&) {
    duplicate();  // two sign-ups with the same address raced
  }
  return http::Response::error(409, "email_taken", "Zu dieser E-Mail gibt es schon ein Konto.");
}

}  // namespace

// Both routes are registered through open rather than signedIn, so their handlers get no
// Principal.
void addSignupRoutes(Registrar& r) {
  r.open("GET", "/api/auth/signup", [](http::Request&, Env& env) {
    return ok({{"open", env.signupOpen}});
  });
  r.open("POST", "/api/auth/signup", signup);
}

}  // namespace quandel::identity
