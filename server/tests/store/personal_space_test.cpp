/*
 * Checks on each backend that claimPersonalSpace gives a user exactly one personal space even when
 * eight calls race, and that it returns the space ensurePersonalSpace made at sign-up. Each test
 * starts from a fresh store with a pinned clock and two seeded users. race() opens its connections
 * before the real calls begin, and personalSpaces() counts owner memberships in personal tenants
 * to see how many spaces exist.
 */
#include "identity/personal_space.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>

#include "identity/accounts.hpp"
#include "store/test_backends.hpp"

namespace quandel::testing {
namespace {

class PersonalSpaceTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QUANDEL_SKIP_WITHOUT(GetParam());
    env_.store = freshStore(GetParam());
    env_.clock.pin(1'900'000'000'000);
    // Two users exist up front so the race test can check that no other user gets a space, and so
    // the sign-up test has a user to work with.
    env_.store->transaction([](store::Tx& tx) {
      for (const char* id : {"u-anna", "u-ben"}) {
        tx.exec("INSERT INTO users (id, name, created_at) VALUES (?, 'Test', 1)", {id});
      }
    });
  }
  // Personal spaces the user owns, as the space list sees them.
  std::int64_t personalSpaces(const std::string& userId) {
    return env_.store->read([&](store::Tx& tx) {
      return tx
          .one(
              "SELECT COUNT(*) FROM memberships m JOIN tenants t ON t.id = m.tenant_id "
              "WHERE m.user_id = ? AND t.kind = 'personal' AND m.role = 'owner'",
              {userId})
          ->integer(0);
    });
  }

  identity::Env env_;
};

// Runs fn on kCalls threads that start together, each on its own open connection.
template <class F>
std::vector<std::string> race(store::Store& store, F fn) {
  constexpr int kCalls = 8;
  // Open all pooled connections first, so that no call is slowed by connecting.
  std::latch inside(kCalls);
  std::vector<std::thread> warm;
  for (int i = 0; i < kCalls; ++i) {
    warm.emplace_back([&] { store.read([&](store::Tx&) { inside.arrive_and_wait(); }); });
  }
  for (auto& t : warm) t.join();
  std::latch start(kCalls);
  std::vector<std::string> results(kCalls);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCalls; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        // Each thread writes only its own slot, so results needs no lock. A thrown error is kept
        // as text, so it shows in the id set and in the failure message instead of ending the
        // thread.
        results[i] = fn();
      } catch (const std::exception& e) {
        results[i] = std::string("error: ") + e.what();
      }
    });
  }
  for (auto& t : threads) t.join();
  return results;
}

TEST_P(PersonalSpaceTest, SimultaneousRequestsCreateOneSpace) {
  // Several rounds, because a lost race shows only when the calls really overlap.
  for (int round = 0; round < 4; ++round) {
    // Each round uses a new user, because once the space exists the calls would only read it.
    auto userId = "u-race-" + std::to_string(round);
    env_.store->transaction([&](store::Tx& tx) {
      tx.exec("INSERT INTO users (id, name, created_at) VALUES (?, 'Test', 1)", {userId});
    });
    auto ids = race(*env_.store, [&] { return identity::claimPersonalSpace(env_, userId); });
    SCOPED_TRACE(userId);
    // All eight results, ids or error texts, must be equal. The count below also rules out eight
    // identical errors.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u) << ids[0];
    EXPECT_EQ(personalSpaces(userId), 1);
    EXPECT_EQ(identity::claimPersonalSpace(env_, userId), ids[0]) << "later calls find it";
  }
  EXPECT_EQ(personalSpaces("u-anna"), 0) << "nobody else got one";
}

TEST_P(PersonalSpaceTest, KeepsTheSpaceMadeAtSignUp) {
  auto fromSignUp = env_.store->transaction(
      [&](store::Tx& tx) { return identity::ensurePersonalSpace(tx, env_, "u-ben"); });
  // The claim must find the space committed by the earlier transaction instead of making a second
  // one.
  EXPECT_EQ(identity::claimPersonalSpace(env_, "u-ben"), fromSignUp);
  EXPECT_EQ(personalSpaces("u-ben"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, PersonalSpaceTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace quandel::testing
