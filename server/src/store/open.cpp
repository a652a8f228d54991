#include "store/open.hpp"

#include <filesystem>

#include "store/postgres_store.hpp"
#include "store/schema.hpp"
#include "store/sqlite_store.hpp"

namespace quandel::store {

std::shared_ptr<Store> openDatabase(const std::string& databaseUrl, const std::string& dataDir) {
  std::shared_ptr<Store> store;
  if (databaseUrl.empty()) {
    std::filesystem::create_directories(dataDir);
    store = openSqlite((std::filesystem::path(dataDir) / "quandel.db").string());
  } else if (databaseUrl.rfind("postgres://", 0) == 0 ||
             databaseUrl.rfind("postgresql://", 0) == 0) {
    store = openPostgres(databaseUrl);
  } else {
    throw Error("unsupported database address (expected postgres://...)");
  }
  store->migrate(coreMigrations());
  return store;
}

}  // namespace quandel::store

#include "app/config.hpp"

namespace quandel::store {

std::shared_ptr<Store> open(const quandel::app::Config& config) {
  return openDatabase(config.databaseUrl, config.dataDir);
}

}  // namespace quandel::store
