#pragma once

#include <memory>
#include <string>

#include "store/store.hpp"

namespace quandel::store {

// Opens (and creates) the SQLite database at path with WAL, foreign keys, a busy timeout and
// synchronous commits, so that an acknowledged write survives a killed process.
std::shared_ptr<Store> openSqlite(const std::string& path, std::size_t maxConnections = 8);

}  // namespace quandel::store
