// Creating users, spaces and memberships, and writing mails to the outbox, all inside the caller's
// transaction so that nothing half-made remains.
#pragma once

#include <optional>
#include <string>

#include "identity/env.hpp"

namespace quandel::identity {

struct NewTenant {
  std::string kind;  // company or personal
  std::string name;
  bool sampleData = false;
  std::optional<std::string> pack;
};

// A tenant with a unique slug derived from the name; answers its id.
std::string createTenant(store::Tx& tx, Env& env, const NewTenant& tenant);
void addMembership(store::Tx& tx, Env& env, const std::string& tenantId, const std::string& userId,
                   const std::string& role);
// The user's personal space, created when missing (idempotent).
std::string ensurePersonalSpace(store::Tx& tx, Env& env, const std::string& userId);
// Writes one mail into the outbox (sent by a later worker; read by the developer page).
void queueMail(store::Tx& tx, Env& env, const std::string& tenantId, const std::string& to,
               const std::string& kind, const std::string& subject, const std::string& body);

}  // namespace quandel::identity
