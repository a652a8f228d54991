// Opens the configured database and brings its schema up to date.
#pragma once

#include <memory>
#include <string>

#include "store/store.hpp"

namespace quandel::app {
struct Config;
}

namespace quandel::store {

// databaseUrl empty: SQLite file <dataDir>/quandel.db; postgres:// or postgresql://: PostgreSQL.
std::shared_ptr<Store> openDatabase(const std::string& databaseUrl, const std::string& dataDir);

std::shared_ptr<Store> open(const quandel::app::Config& config);

}  // namespace quandel::store
