// Test helpers that give each test an empty database on SQLite or on the throwaway PostgreSQL
// whose address the test script exports as QUANDEL_TEST_PG_URL.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "store/open.hpp"
#include "store/postgres_store.hpp"
#include "store/store.hpp"

namespace quandel::testing {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A connection address for a new, empty database. Skip the test when the backend is missing.
struct FreshDatabase {
  std::string databaseUrl;  // empty for SQLite
  std::string dataDir;      // a new temp directory (SQLite file lives here)
};

// The PostgreSQL address from the environment, or empty when no server is available.
inline std::string postgresAdminUrl() {
  const char* url = std::getenv("QUANDEL_TEST_PG_URL");
  return url ? url : "";
}

inline std::string randomSuffix() {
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

inline FreshDatabase freshDatabase(Backend backend) {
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
    auto slash = admin.find_last_of('/');
    auto query = admin.find('?', slash);
    db.databaseUrl =
        admin.substr(0, slash + 1) + name + (query == std::string::npos ? "" : admin.substr(query));
  }
  return db;
}

inline std::shared_ptr<store::Store> freshStore(Backend backend) {
  auto db = freshDatabase(backend);
  return store::openDatabase(db.databaseUrl, db.dataDir);
}

#define QUANDEL_SKIP_WITHOUT(backend)                       \
  if ((backend) == ::quandel::testing::Backend::Postgres && \
      ::quandel::testing::postgresAdminUrl().empty())       \
  GTEST_SKIP() << "QUANDEL_TEST_PG_URL not set"

}  // namespace quandel::testing
