#include "store/sqlite_store.hpp"

#include <sqlite3.h>

#include "store/pooled_store.hpp"

namespace quandel::store {
namespace {

class SqliteConn {
 public:
  static constexpr Dialect kDialect = Dialect::sqlite;

  // NOMUTEX leaves the handle without its own locking, so one connection must be used by one
  // thread at a time. On failure sqlite3_open_v2 may still hand back a handle that has to be
  // closed; a null handle means allocation failed.
  explicit SqliteConn(const std::string& path) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw Error("sqlite open: " + msg);
    }
    // Waits up to 10 seconds for a lock held by another connection before a statement fails as
    // busy. Extended codes are what let execute tell unique and primary key failures apart from
    // other constraint failures.
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
    // WAL lets readers run while one writer commits, synchronous=FULL syncs on every commit, and
    // foreign keys are off by default in SQLite, so they must be switched on for each connection.
    execPlain("PRAGMA journal_mode=WAL");
    execPlain("PRAGMA synchronous=FULL");
    execPlain("PRAGMA foreign_keys=ON");
  }
  ~SqliteConn() { sqlite3_close_v2(db_); }
  SqliteConn(const SqliteConn&) = delete;
  SqliteConn& operator=(const SqliteConn&) = delete;

  // Runs SQL that takes no parameters and returns no rows; the error text SQLite allocates is
  // freed before throwing.
  void execPlain(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown";
      sqlite3_free(err);
      throw Error(std::string("sqlite: ") + msg);
    }
  }

  // Write transactions take the write lock at once, so two writers never deadlock on an upgrade.
  void begin(Mode mode) { execPlain(mode == Mode::write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  void commit() { execPlain("COMMIT"); }
  void rollback() { execPlain("ROLLBACK"); }
  // A file database has no link that could break; a failed rollback is handled by the pool.
  bool broken() const { return false; }

  // The explicit size means sql need not be zero-terminated. The guard finalizes the statement on
  // every exit, throws included. params[0] binds to the first ? because SQLite counts parameters
  // from 1.
  Rows execute(std::string_view sql, const Params& params, std::int64_t* changes) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      throw Error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    for (std::size_t i = 0; i < params.size(); ++i) {
      int idx = static_cast<int>(i + 1);
      const auto& v = params[i];
      if (std::holds_alternative<std::monostate>(v)) {
        sqlite3_bind_null(stmt, idx);
      } else if (auto n = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, idx, *n);
      } else if (auto d = std::get_if<double>(&v)) {
        sqlite3_bind_double(stmt, idx, *d);
      } else {
        const auto& s = std::get<std::string>(v);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on s
        // outliving this call.
        sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    Rows rows;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        std::string msg = sqlite3_errmsg(db_);
        // These extended codes only arrive because the constructor enables them; other constraint
        // kinds, such as foreign key or NOT NULL, fall through to Error.
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
          throw ConflictError("sqlite: " + msg);
        }
        throw Error("sqlite step: " + msg);
      }
      int n = sqlite3_column_count(stmt);
      std::vector<Value> cols;
      cols.reserve(n);
      for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL:
            cols.emplace_back(std::monostate{});
            break;
          case SQLITE_INTEGER:
            cols.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
            break;
          case SQLITE_FLOAT:
            cols.emplace_back(sqlite3_column_double(stmt, c));
            break;
          // Text and blob columns both become strings. The byte count keeps embedded zero bytes,
          // and an empty value may come back as a null pointer, hence the fallback.
          default: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, c));
            cols.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(stmt, c)));
          }
        }
      }
      rows.emplace_back(std::move(cols));
    }
    // Counts rows changed by the last INSERT, UPDATE or DELETE; after other statements the value
    // is left over from an earlier one.
    if (changes) *changes = sqlite3_changes64(db_);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

// The lambda holds its own copy of path, so every connection the pool opens later still has it.
std::shared_ptr<Store> openSqlite(const std::string& path, std::size_t maxConnections) {
  return openPooled<SqliteConn>([path] { return std::make_unique<SqliteConn>(path); },
                                maxConnections);
}

}  // namespace quandel::store
