#include "identity/rate_limit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "store/test_backends.hpp"

namespace quandel::testing {
namespace {

using identity::RateLimiter;

constexpr std::int64_t kNow = 1'900'000'000'000;
constexpr std::int64_t kWindow = 15 * 60'000;

// Two server instances on one database: each has its own store (pool of connections) and limiter.
class RateLimitTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QUANDEL_SKIP_WITHOUT(GetParam());
    db_ = freshDatabase(GetParam());
    first_ = open();
    second_ = open();
  }
  std::shared_ptr<store::Store> open() { return store::openDatabase(db_.databaseUrl, db_.dataDir); }
  std::int64_t rows() {
    return first_->read(
        [](store::Tx& tx) { return tx.one("SELECT COUNT(*) FROM rate_limits")->integer(0); });
  }

  FreshDatabase db_;
  std::shared_ptr<store::Store> first_, second_;
};

TEST_P(RateLimitTest, InstancesShareTheCountAndARestartKeepsIt) {
  RateLimiter a(first_), b(second_);
  const std::string key = "login-account:anna@example.de";
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE((i % 2 ? b : a).allow(key, 4, kWindow, kNow + i)) << "attempt " << i;
  }
  EXPECT_FALSE(a.allow(key, 4, kWindow, kNow + 10));
  EXPECT_FALSE(b.allow(key, 4, kWindow, kNow + 10));
  EXPECT_TRUE(b.allow("login-account:ben@example.de", 4, kWindow, kNow + 10)) << "other key";

  // A restarted instance still refuses until the window has run out.
  first_.reset();  // instance a is gone
  auto reopened = open();
  RateLimiter c(reopened);
  EXPECT_FALSE(c.allow(key, 4, kWindow, kNow + kWindow - 1));
  // Blocked attempts do not stretch the window; the next one opens a fresh window of 4.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c.allow(key, 4, kWindow, kNow + kWindow));

  // A successful sign-in on one instance clears the failures for all.
  b.reset(key);
  EXPECT_TRUE(c.allow(key, 4, kWindow, kNow + kWindow + 2));
}

TEST_P(RateLimitTest, ConcurrentAttemptsOnTwoInstancesNeverPassTheLimit) {
  RateLimiter a(first_), b(second_);
  constexpr int kThreads = 6, kEach = 8, kLimit = 10;
  std::atomic<int> allowed{0}, failed{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        try {
          if ((t % 2 ? b : a).allow("signup-ip:10.0.0.1", kLimit, kWindow, kNow)) ++allowed;
        } catch (const std::exception&) {
          ++failed;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(allowed.load(), kLimit);
}

TEST_P(RateLimitTest, KeepsOnlyHashesAndDropsEndedWindows) {
  RateLimiter a(first_);
  for (int i = 0; i < 20; ++i) {
    a.allow("login-ip:192.0.2." + std::to_string(i), 30, 5 * 60'000, kNow);
  }
  a.allow("login-account:anna@example.de", 10, kWindow, kNow);
  EXPECT_EQ(rows(), 21);
  auto leaked = first_->read([](store::Tx& tx) {
    return tx.one("SELECT COUNT(*) FROM rate_limits WHERE bucket LIKE '%@%' OR bucket LIKE '%.%'")
        ->integer(0);
  });
  EXPECT_EQ(leaked, 0) << "addresses and e-mails stay out of the table";

  // After the short windows ended, the next attempt sweeps them; the long one still counts.
  a.allow("signup-ip:198.51.100.7", 5, kWindow, kNow + 6 * 60'000);
  EXPECT_EQ(rows(), 2);
  EXPECT_TRUE(a.allow("login-account:anna@example.de", 2, kWindow, kNow + 6 * 60'000));
  EXPECT_FALSE(a.allow("login-account:anna@example.de", 2, kWindow, kNow + 6 * 60'000));
}

INSTANTIATE_TEST_SUITE_P(Backends, RateLimitTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace quandel::testing
