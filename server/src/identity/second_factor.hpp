// Tickets of the multi-step sign-in and the checks of the second factor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "identity/env.hpp"

namespace quandel::identity {

enum class TicketStep { totp, password };

// A ticket of 192 random bits for the next step; only its hash is stored.
std::string createTicket(store::Tx& tx, Env& env, const std::string& userId, TicketStep step,
                         const std::string& tenantId = "");

struct TicketHolder {
  std::string userId;
  std::string tenantId;  // target tenant (invitation), may be empty
  std::string idHash;
};
// Counts one attempt on the ticket (committed even if the caller fails afterwards) and answers its
// holder while it is unused, unexpired, of the right step and has attempts left.
std::optional<TicketHolder> useTicketAttempt(Env& env, const std::string& ticket, TicketStep step);
// Marks the ticket spent; false when another request spent it first.
bool spendTicket(store::Tx& tx, Env& env, const std::string& idHash);

// A current TOTP code (each usable once) or an unused recovery code; spends what it matched.
bool checkSecondFactor(Env& env, const std::string& userId, const std::string& code);
// The user's TOTP secret, decrypted; nullopt when 2FA is off.
std::optional<std::string> totpSecret(store::Tx& tx, Env& env, const std::string& userId);
// Replaces the user's recovery codes with fresh ones and answers them in clear text once.
std::vector<std::string> renewRecoveryCodes(store::Tx& tx, const std::string& userId);

}  // namespace quandel::identity
