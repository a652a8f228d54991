/*
 * Handles the tickets of the multi-step sign-in and the second-factor checks. createTicket stores
 * only the ticket's hash. useTicketAttempt counts an attempt in its own transaction and returns
 * the holder. spendTicket marks the ticket used inside the caller's transaction, so spending
 * commits together with the sign-in. checkSecondFactor accepts either a TOTP code or a recovery
 * code and spends whichever one matched. renewRecoveryCodes replaces all of a user's codes.
 */
#include "identity/second_factor.hpp"

#include "identity/crypto.hpp"
#include "identity/tokens.hpp"

namespace quandel::identity {

// Every step other than totp is stored as "password".
static const char* stepName(TicketStep step) {
  return step == TicketStep::totp ? "totp" : "password";
}

std::string createTicket(store::Tx& tx, Env& env, const std::string& userId, TicketStep step,
                         const std::string& tenantId) {
  // Only sha256Hex of the ticket reaches the table; the raw ticket is returned once. An empty
  // tenantId is stored as SQL NULL.
  auto ticket = randomToken(24);
  tx.exec(
      "INSERT INTO login_tickets (id_hash, user_id, step, tenant_id, expires_at) "
      "VALUES (?, ?, ?, ?, ?)",
      {sha256Hex(ticket), userId, stepName(step),
       tenantId.empty() ? store::null() : store::Value{tenantId},
       env.clock.nowMs() + kTicketLifetime});
  return ticket;
}

std::optional<TicketHolder> useTicketAttempt(Env& env, const std::string& ticket, TicketStep step) {
  // Empty or over-long input is refused before any hashing or database work.
  if (ticket.empty() || ticket.size() > 200) return std::nullopt;
  auto hash = sha256Hex(ticket);
  return env.store->transaction([&](store::Tx& tx) -> std::optional<TicketHolder> {
    // The conditional UPDATE checks and counts in a single statement. Zero changed rows means the
    // ticket is unknown, of the wrong step, used, expired or out of attempts. The count commits
    // even when the code checked afterwards is wrong.
    auto changed = tx.exec(
        "UPDATE login_tickets SET attempts = attempts + 1 WHERE id_hash = ? AND step = ? "
        "AND used_at IS NULL AND expires_at > ? AND attempts < ?",
        {hash, stepName(step), env.clock.nowMs(), std::int64_t{kTicketAttempts}});
    if (changed != 1) return std::nullopt;
    auto r = tx.one("SELECT user_id, tenant_id FROM login_tickets WHERE id_hash = ?", {hash});
    if (!r) return std::nullopt;
    return TicketHolder{r->text(0), r->text(1), hash};
  });
}

// The guard on used_at lets only one of two concurrent spends see a count of 1.
bool spendTicket(store::Tx& tx, Env& env, const std::string& idHash) {
  return tx.exec("UPDATE login_tickets SET used_at = ? WHERE id_hash = ? AND used_at IS NULL",
                 {env.clock.nowMs(), idHash}) == 1;
}

std::optional<std::string> totpSecret(store::Tx& tx, Env& env, const std::string& userId) {
  auto r = tx.one("SELECT totp_secret FROM users WHERE id = ?", {userId});
  if (!r || r->isNull(0)) return std::nullopt;
  return unseal(env.secretKey, r->text(0));
}

bool checkSecondFactor(Env& env, const std::string& userId, const std::string& rawCode) {
  auto code = normaliseCode(rawCode);
  // After normalising, only 1 to 20 characters are considered.
  if (code.empty() || code.size() > 20) return false;
  bool digits = code.find_first_not_of("0123456789") == std::string::npos;
  return env.store->transaction([&](store::Tx& tx) {
    // Digits of exactly kTotpDigits are checked as TOTP only and never as a recovery code. Any
    // other input is tried as a recovery code.
    if (digits && code.size() == kTotpDigits) {
      auto secret = totpSecret(tx, env, userId);
      if (!secret) return false;
      auto last = tx.one("SELECT totp_last_step FROM users WHERE id = ?", {userId});
      // Without a row, the last used step counts as 0.
      auto step = matchTotp(*secret, code, env.clock.nowSeconds(), last ? last->integer(0) : 0);
      // The conditional update makes a code single-use even when two requests race.
      return step && tx.exec(
                         "UPDATE users SET totp_last_step = ? WHERE id = ? AND "
                         "totp_last_step < ?",
                         {*step, userId, *step}) == 1;
    }
    // Matching sets used_at, and the used_at IS NULL guard makes each recovery code work only
    // once.
    return tx.exec(
               "UPDATE recovery_codes SET used_at = ? WHERE user_id = ? AND code_hash = ? AND "
               "used_at IS NULL",
               {env.clock.nowMs(), userId, sha256Hex(code)}) >= 1;
  });
}

std::vector<std::string> renewRecoveryCodes(store::Tx& tx, const std::string& userId) {
  // The old codes are deleted first, so they stop working in the same transaction that creates the
  // new ones.
  tx.exec("DELETE FROM recovery_codes WHERE user_id = ?", {userId});
  std::vector<std::string> codes;
  for (int i = 0; i < kRecoveryCodeCount; ++i) {
    auto code = newRecoveryCode();
    tx.exec("INSERT INTO recovery_codes (id, user_id, code_hash) VALUES (?, ?, ?)",
            {newUuid(), userId, hashCode(code)});
    codes.push_back(code);
  }
  return codes;
}

}  // namespace quandel::identity
