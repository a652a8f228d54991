/*
 * Gives each test an empty database. Every call makes a new directory under the system temp path.
 * For the Postgres backend it also creates a randomly named database through a store opened on the
 * admin address, and points the returned URL at it. freshStore opens whatever store those two
 * values select.
 */
#include "store/test_backends.hpp"

#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "store/open.hpp"
#include "store/postgres_store.hpp"

namespace quandel::testing {

std::string postgresAdminUrl() {
  const char* url = std::getenv("QUANDEL_TEST_PG_URL");
  return url ? url : "";
}

// Turns eight random bytes into sixteen lowercase hex characters, high nibble first, so 0x3f
// becomes "3f".
static std::string randomSuffix() {
  if (sodium_init() < 0) throw std::runtime_error("sodium");
  unsigned char bytes[8];
  randombytes_buf(bytes, sizeof bytes);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

FreshDatabase freshDatabase(Backend backend) {
  FreshDatabase db;
  auto dir = std::filesystem::temp_directory_path() / ("quandel-test-" + randomSuffix());
  std::filesystem::create_directories(dir);
  db.dataDir = dir.string();
  if (backend == Backend::Postgres) {
    auto admin = postgresAdminUrl();
    auto name = "qt_" + randomSuffix();
    auto store = store::openPostgres(admin, 1);
    // CREATE DATABASE cannot run inside a transaction block; end the one the store opened.
    store->transaction([&](store::Tx& tx) {
      tx.exec("COMMIT");
      tx.exec("CREATE DATABASE " + name);  // name is generated hex, not outside input
      tx.exec("BEGIN");
    });
    // Replaces only the last path segment: up to the last slash is kept, then the new name, then
    // any query string, so "a/admin?ssl=1" becomes "a/qt_<hex>?ssl=1".
    auto slash = admin.find_last_of('/');
    auto query = admin.find('?', slash);
    db.databaseUrl =
        admin.substr(0, slash + 1) + name + (query == std::string::npos ? "" : admin.substr(query));
  }
  return db;
}

std::shared_ptr<store::Store> freshStore(Backend backend) {
  auto db = freshDatabase(backend);
  return store::openDatabase(db.databaseUrl, db.dataDir);
}

}  // namespace quandel::testing
