#pragma once

#include <memory>
#include <string>

#include "store/store.hpp"

namespace quandel::store {

// Connects to PostgreSQL with a libpq connection address (postgres://user@host:port/db?...).
std::shared_ptr<Store> openPostgres(const std::string& url, std::size_t maxConnections = 8);

// Turns `?` placeholders into $1, $2, ... outside quoted text.
std::string numberPlaceholders(std::string_view sql);

}  // namespace quandel::store
