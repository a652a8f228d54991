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
  using Watch =
      std::function<std::unique_ptr<ChangeWatch>(const std::string&, ChangeWatch::Callback)>;
  PooledStore(Connect connect, std::size_t maxConnections, Watch watch = nullptr)
      : pool_(std::move(connect), maxConnections),
        maxConnections_(maxConnections),
        watch_(std::move(watch)) {}
  Dialect dialect() const override { return Conn::kDialect; }
  std::unique_ptr<ChangeWatch> watch(const std::string& topic,
                                     ChangeWatch::Callback onChange) override {
    return watch_ ? watch_(topic, std::move(onChange)) : nullptr;
  }

 protected:
  void run(Mode mode, const std::function<void(Tx&)>& fn) override {
    // After a database restart every idle connection may be dead; each is dropped in turn.
    for (std::size_t attempt = 0;; ++attempt) {
      auto lease = pool_.acquire();
      if (!started(lease, mode)) {
        if (attempt < maxConnections_) continue;
        throw Error("database connection lost");
      }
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
      return;
    }
  }

 private:
  using Lease = typename ConnectionPool<Conn>::Lease;

  // Opens the transaction; false when the connection turned out dead. Nothing has run on it yet,
  // so the caller may safely try another one.
  static bool started(Lease& lease, Mode mode) {
    try {
      if (!lease->broken()) {
        lease->begin(mode);
        return true;
      }
    } catch (const Error&) {
      if (!lease->broken()) throw;
    }
    lease.markBroken();
    return false;
  }

  ConnectionPool<Conn> pool_;
  std::size_t maxConnections_;
  Watch watch_;
};

// Creates the pooled store and opens one connection at once, so that a bad address or path shows
// at start-up instead of on the first request.
template <StoreConnection Conn>
std::shared_ptr<Store> openPooled(typename PooledStore<Conn>::Connect connect,
                                  std::size_t maxConnections,
                                  typename PooledStore<Conn>::Watch watch = nullptr) {
  auto store =
      std::make_shared<PooledStore<Conn>>(std::move(connect), maxConnections, std::move(watch));
  store->read([](Tx& tx) { tx.query("SELECT 1"); });
  return store;
}

}  // namespace quandel::store
