// A small blocking pool of backend connections shared by the worker threads.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quandel::store {

template <class Conn>
class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<Conn>()>;
  ConnectionPool(Factory factory, std::size_t max) : factory_(std::move(factory)), max_(max) {}

  // Hands out a connection for the lifetime of the lease; a broken one is dropped, not returned.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // The connection goes back on every end of the lease, including unwinding from an exception.
    ~Lease() { pool_.giveBack(std::move(conn_), broken_); }
    Conn& operator*() { return *conn_; }
    Conn* operator->() { return conn_.get(); }
    void markBroken() { broken_ = true; }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<Conn> conn_;
    bool broken_ = false;
  };

  // Reuses the most recently returned idle connection first. Otherwise it reserves a slot by
  // raising open_ before unlocking, so concurrent callers never open more than max_, and creates
  // the connection outside the lock. If the factory throws, the slot is released and one waiter is
  // woken so it can try for itself. With max_ reached and nothing idle, it waits for giveBack.
  Lease acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(conn));
      }
      if (open_ < max_) {
        ++open_;
        lock.unlock();
        try {
          return Lease(*this, factory_());
        } catch (...) {
          lock.lock();
          --open_;
          available_.notify_one();
          throw;
        }
      }
      available_.wait(lock);
    }
  }

 private:
  // A broken or empty connection frees its slot instead of going idle; either way one waiter in
  // acquire can proceed.
  void giveBack(std::unique_ptr<Conn> conn, bool broken) {
    std::lock_guard lock(mutex_);
    if (broken || !conn) {
      --open_;
    } else {
      idle_.push_back(std::move(conn));
    }
    available_.notify_one();
  }

  Factory factory_;
  std::size_t max_;
  std::size_t open_ = 0;
  std::vector<std::unique_ptr<Conn>> idle_;
  std::mutex mutex_;
  std::condition_variable available_;
};

}  // namespace quandel::store
