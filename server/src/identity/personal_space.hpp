// The personal space of a user: found or created exactly once, also when several requests (on one
// or on several server instances) ask for it at the same moment.
#pragma once

#include <string>

#include "identity/env.hpp"

namespace quandel::identity {

// Answers the id of the user's personal space, creating it on first use. Runs its own
// transactions: call it outside of one.
std::string claimPersonalSpace(Env& env, const std::string& userId);

}  // namespace quandel::identity
