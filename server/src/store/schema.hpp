#pragma once

#include <vector>

#include "store/store.hpp"

namespace quandel::store {

// Tables of users, spaces, sessions and the mail outbox that every other module builds on.
const std::vector<Migration>& coreMigrations();

}  // namespace quandel::store
