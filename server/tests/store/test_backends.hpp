// Test helpers that give each test an empty database on SQLite or on the throwaway PostgreSQL
// whose address the test script exports as QUANDEL_TEST_PG_URL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/store.hpp"

namespace quandel::testing {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// The PostgreSQL address from the environment, or empty when no server is available.
std::string postgresAdminUrl();

// A connection address for a new, empty database. Skip the test when the backend is missing.
struct FreshDatabase {
  std::string databaseUrl;  // empty for SQLite
  std::string dataDir;      // a new temp directory (SQLite file lives here)
};
FreshDatabase freshDatabase(Backend backend);

// An opened store on a fresh database, migrated with the core schema.
std::shared_ptr<store::Store> freshStore(Backend backend);

#define QUANDEL_SKIP_WITHOUT(backend)                       \
  if ((backend) == ::quandel::testing::Backend::Postgres && \
      ::quandel::testing::postgresAdminUrl().empty())       \
  GTEST_SKIP() << "QUANDEL_TEST_PG_URL not set"

}  // namespace quandel::testing
