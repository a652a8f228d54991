/*
 * Runs the same store checks against SQLite and Postgres, each on a fresh database with an items
 * table. The checks are that bound values round-trip unchanged, a failing transaction leaves no
 * rows, concurrent increments are not lost, migrations apply once even across reopening, and a
 * committed write outlives a SIGKILL of its writer. Two tests outside the suite cover the Postgres
 * pool replacing connections the server ended, and the turning of ? into numbered $n placeholders.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "store/open.hpp"
#include "store/postgres_store.hpp"
#include "store/test_backends.hpp"

namespace quandel::testing {
namespace {

using store::Params;
using store::Tx;

class StoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QUANDEL_SKIP_WITHOUT(GetParam());
    db_ = freshDatabase(GetParam());
    store_ = store::openDatabase(db_.databaseUrl, db_.dataDir);
    store_->transaction([](Tx& tx) {
      // The columns give one of each value kind the tests bind: a text key, a 64-bit integer, a
      // double and nullable text.
      tx.exec("CREATE TABLE items (id TEXT PRIMARY KEY, n BIGINT, x DOUBLE PRECISION, note TEXT)");
    });
  }
  FreshDatabase db_;
  std::shared_ptr<store::Store> store_;
};

TEST_P(StoreTest, ValuesRoundTripThroughBoundParameters) {
  struct Case {
    std::string id;
    store::Value n, x, note;
  };
  // Quotes, placeholders and SQL inside values must arrive as plain text.
  std::vector<Case> cases = {
      {"a", std::int64_t{9007199254740993}, 1.25, std::string("Grüße ' \" ?")},
      {"b", store::null(), store::null(), store::null()},
      {"c", std::int64_t{-1}, -0.5, std::string("x'); DROP TABLE items; --")},
      {"d", std::int64_t{0}, 0.0, std::string("")},
  };
  store_->transaction([&](Tx& tx) {
    for (const auto& c : cases) {
      tx.exec("INSERT INTO items (id, n, x, note) VALUES (?, ?, ?, ?)", {c.id, c.n, c.x, c.note});
    }
  });
  // Ordering by id makes row i line up with cases[i], because the ids a to d already sort in that
  // order.
  auto rows =
      store_->read([](Tx& tx) { return tx.query("SELECT id, n, x, note FROM items ORDER BY id"); });
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const auto& c = cases[i];
    EXPECT_EQ(rows[i].text(0), c.id);
    // Case b, built from store::null(), must read back NULL in n and note; the other cases must
    // not.
    EXPECT_EQ(rows[i].isNull(1), std::holds_alternative<std::monostate>(c.n));
    if (auto n = std::get_if<std::int64_t>(&c.n)) {
      EXPECT_EQ(rows[i].integer(1), *n);
    }
    if (auto x = std::get_if<double>(&c.x)) {
      EXPECT_DOUBLE_EQ(rows[i].real(2), *x);
    }
    if (auto s = std::get_if<std::string>(&c.note)) {
      EXPECT_EQ(rows[i].text(3), *s);
    }
    // Case d makes sure an empty string comes back as empty text, not as NULL.
    EXPECT_EQ(rows[i].isNull(3), std::holds_alternative<std::monostate>(c.note));
  }
}

TEST_P(StoreTest, DuplicateKeyIsAConflictAndRollsBackTheTransaction) {
  store_->transaction([](Tx& tx) { tx.exec("INSERT INTO items (id) VALUES ('k')"); });
  // The row 'other' is written before the duplicate key fails, so finding it later would mean a
  // partial commit.
  EXPECT_THROW(store_->transaction([](Tx& tx) {
    tx.exec("INSERT INTO items (id, note) VALUES ('other', 'kept?')");
    tx.exec("INSERT INTO items (id) VALUES ('k')");
  }),
               store::ConflictError);
  // An exception from the callback itself must also roll back, and must reach the caller as the
  // same type.
  EXPECT_THROW(store_->transaction([](Tx& tx) {
    tx.exec("INSERT INTO items (id) VALUES ('third')");
    throw std::runtime_error("handler failed");
  }),
               std::runtime_error);
  auto count =
      store_->read([](Tx& tx) { return tx.one("SELECT COUNT(*) FROM items")->integer(0); });
  EXPECT_EQ(count, 1) << "a failed transaction must leave nothing behind";
}

TEST_P(StoreTest, ConcurrentWritersLoseNoUpdate) {
  store_->transaction([](Tx& tx) { tx.exec("INSERT INTO items (id, n) VALUES ('counter', 0)"); });
  // Six threads of 25 increments should leave n at 150. A lost update shows as a lower number, and
  // a refused one counts as a failure.
  constexpr int kThreads = 6, kEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        try {
          store_->transaction(
              [](Tx& tx) { tx.exec("UPDATE items SET n = n + 1 WHERE id = ?", {"counter"}); });
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  auto n = store_->read(
      [](Tx& tx) { return tx.one("SELECT n FROM items WHERE id = 'counter'")->integer(0); });
  EXPECT_EQ(n, kThreads * kEach);
}

TEST_P(StoreTest, MigrationsRunOnceAndSurviveReopening) {
  std::vector<store::Migration> extra = {
      {"test-001", {"CREATE TABLE extra (id TEXT PRIMARY KEY)"}, {}},
      {"test-002", {"INSERT INTO extra (id) VALUES ('seed')"}, {}},
  };
  store_->migrate(extra);
  // Running the list again, and then from a new store, must skip both ids. A second run of
  // test-002 would insert the seed again and clash with the primary key.
  store_->migrate(extra);
  auto reopened = store::openDatabase(db_.databaseUrl, db_.dataDir);
  reopened->migrate(extra);
  auto rows = reopened->read([](Tx& tx) { return tx.query("SELECT id FROM extra"); });
  ASSERT_EQ(rows.size(), 1u);
  auto applied = reopened->read([](Tx& tx) {
    return tx.one("SELECT COUNT(*) FROM schema_migrations WHERE id LIKE 'test-%'")->integer(0);
  });
  EXPECT_EQ(applied, 2);
}

TEST_P(StoreTest, AcknowledgedWriteSurvivesSigkill) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writer commits, reports the acknowledgement, and then waits to be killed.
    close(ready[0]);
    auto s = store::openDatabase(db_.databaseUrl, db_.dataDir);
    s->transaction([](Tx& tx) { tx.exec("INSERT INTO items (id, note) VALUES ('acked', 'da')"); });
    char ok = 1;
    // If the report cannot be sent, the child leaves with _exit, which skips the exit handlers it
    // inherited. The parent's read then sees end of file and fails instead of waiting.
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  }
  // Closing the parent's own write end lets read return end of file if the child dies before
  // reporting.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  // The kill comes only after the acknowledgement, and waitpid reaps the child before the database
  // is reopened.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  auto reopened = store::openDatabase(db_.databaseUrl, db_.dataDir);
  auto note =
      reopened->read([](Tx& tx) { return tx.one("SELECT note FROM items WHERE id = 'acked'"); });
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->text(0), "da");
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// The database drops every idle connection (a restart, an idle timeout): the next transaction
// must get a fresh connection instead of failing once per dead one.
TEST(StorePostgres, ReplacesConnectionsTheServerDropped) {
  QUANDEL_SKIP_WITHOUT(Backend::Postgres);
  auto db = freshDatabase(Backend::Postgres);
  // A pool of three connections, all held open at once by the latch, so the server sees three live
  // connections from it.
  auto pooled = store::openPostgres(db.databaseUrl, 3);
  std::latch inside(3);
  std::vector<std::thread> warm;
  for (int i = 0; i < 3; ++i) {
    warm.emplace_back([&] { pooled->read([&](Tx&) { inside.arrive_and_wait(); }); });
  }
  for (auto& t : warm) t.join();

  // A separate single-connection store watches and ends the others; pg_backend_pid() leaves its
  // own connection out.
  auto admin = store::openPostgres(db.databaseUrl, 1);
  auto others = [&] {
    return admin->read([](Tx& tx) {
      return tx
          .one(
              "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid "
              "<> pg_backend_pid()")
          ->integer(0);
    });
  };
  ASSERT_EQ(others(), 3);
  admin->read([](Tx& tx) {
    tx.query(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid()");
  });
  // Ended backends can linger briefly, so this polls up to 100 times at 50 ms, five seconds in
  // all, until none remain.
  for (int i = 0; i < 100 && others() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(others(), 0);

  // All three pooled connections are now dead. Both the write and the read after it must succeed
  // on new connections.
  EXPECT_NO_THROW(
      pooled->transaction([](Tx& tx) { tx.exec("CREATE TABLE after_restart (id TEXT)"); }));
  EXPECT_EQ(pooled->read([](Tx& tx) { return tx.one("SELECT 1")->integer(0); }), 1);
}

TEST(StorePlaceholders, NumbersOnlyPlaceholdersOutsideQuotes) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only a ? outside single and double quotes is numbered, counting from $1 in order. A doubled ''
  // inside a literal keeps the literal open, so the ? in 'it''s ?' is left as it is.
  const Case cases[] = {
      {"SELECT ?", "SELECT $1"},
      {"a = ? AND b = ?", "a = $1 AND b = $2"},
      {"note = '?' AND id = ?", "note = '?' AND id = $1"},
      {"\"we?ird\" = ? OR x = 'it''s ?'", "\"we?ird\" = $1 OR x = 'it''s ?'"},
  };
  for (const auto& c : cases) EXPECT_EQ(store::numberPlaceholders(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quandel::testing
