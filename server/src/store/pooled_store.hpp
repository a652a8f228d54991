// The transaction wrapper both backends share: a pool of connections, one transaction per run,
// rollback on any exception, and broken connections dropped instead of handed out again. A backend
// supplies only its connection type.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "store/connection_pool.hpp"
#include "store/store.hpp"

namespace quandel::store {

// What a backend connection must offer. `execute` binds the values, runs one statement and throws
// ConflictError for a unique or primary key violation and Error for anything else; `broken` tells
// whether the link to the database is gone, so the pool must not reuse the connection.
template <class Conn>
concept StoreConnection = requires(Conn& conn, std::string_view sql, const Params& params,
                                   std::int64_t* changes, Mode mode) {
  { Conn::kDialect } -> std::convertible_to<Dialect>;
  { conn.execute(sql, params, changes) } -> std::same_as<Rows>;
  conn.begin(mode);
  conn.commit();
  conn.rollback();
  { conn.broken() } -> std::same_as<bool>;
};

template <StoreConnection Conn>
class ConnectionTx final : public Tx {
 public:
  explicit ConnectionTx(Conn& conn) : conn_(conn) {}
  Rows query(std::string_view sql, const Params& params) override {
    return conn_.execute(sql, params, nullptr);
  }
  std::int64_t exec(std::string_view sql, const Params& params) override {
    std::int64_t changes = 0;
    conn_.execute(sql, params, &changes);
    return changes;
  }
  Dialect dialect() const override { return Conn::kDialect; }

 private:
  Conn& conn_;
};

template <StoreConnection Conn>
class PooledStore final : public Store {
 public:
  using Connect = typename ConnectionPool<Conn>::Factory;
  PooledStore(Connect connect, std::size_t maxConnections)
      : pool_(std::move(connect), maxConnections) {}
  Dialect dialect() const override { return Conn::kDialect; }

 protected:
  void run(Mode mode, const std::function<void(Tx&)>& fn) override {
    auto lease = pool_.acquire();
    if (lease->broken()) {
      lease.markBroken();
      throw Error("database connection lost");
    }
    lease->begin(mode);
    try {
      ConnectionTx<Conn> tx(*lease);
      fn(tx);
      lease->commit();
    } catch (...) {
      try {
        lease->rollback();
      } catch (const Error&) {
        lease.markBroken();
      }
      if (lease->broken()) lease.markBroken();
      throw;
    }
  }

 private:
  ConnectionPool<Conn> pool_;
};

// Creates the pooled store and opens one connection at once, so that a bad address or path shows
// at start-up instead of on the first request.
template <StoreConnection Conn>
std::shared_ptr<Store> openPooled(typename PooledStore<Conn>::Connect connect,
                                  std::size_t maxConnections) {
  auto store = std::make_shared<PooledStore<Conn>>(std::move(connect), maxConnections);
  store->read([](Tx& tx) { tx.query("SELECT 1"); });
  return store;
}

}  // namespace quandel::store
