// Two server instances on one PostgreSQL database: what one of them changes about a session, an
// account or a membership reaches the other one's session cache by announcement, long before the
// cache's own expiry. The other instance's expiry is set to minutes, so only the announcement can
// explain a refusal there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "identity/routes.hpp"
#include "support/identity_server.hpp"

namespace quandel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr std::int64_t kNow = 1'900'000'020'000;
constexpr const char* kPassword = "richtig-gutes-passwort";
constexpr auto kPatience = 10s;

class CrossInstancePostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    QUANDEL_SKIP_WITHOUT(Backend::Postgres);
    a_ = std::make_unique<ServerProcess>(Backend::Postgres);
    a_->start();
    b_ = std::make_unique<ServerProcess>(a_->database());
    b_->start();
    a_->pinClock(kNow);
    b_->pinClock(kNow);
    auto env = identity::envFor(b_->context());
    env->sessions.setPollBound(10min);
    watch_ = env->changes.get();
    ASSERT_NE(watch_, nullptr);
    ASSERT_TRUE(listeningSoon()) << "B never started listening";

    ASSERT_EQ(a_->call("POST", "/api/auth/signup",
                       {{"kind", "company"},
                        {"name", "Anna Muster"},
                        {"email", "anna@example.de"},
                        {"password", kPassword},
                        {"acceptTerms", true},
                        {"website", ""},
                        {"startedAt", kNow - 20000},
                        {"company", "Muster GmbH"}})
                  .status,
              201);
  }

  std::string signIn() {
    auto answer = a_->call("POST", "/api/auth/login",
                           {{"email", "anna@example.de"}, {"password", kPassword}});
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.body.value("token", "");
  }

  bool listeningSoon() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::uint64_t seen = 0;
    while (!watch_->listening() && std::chrono::steady_clock::now() < deadline) {
      seen = watch_->waitPast(seen, 100ms);
    }
    return watch_->listening();
  }

  // Asks B after each announcement it receives until `done` holds for its answer to /api/auth/me.
  HttpAnswer meOnBOnceAnnounced(std::uint64_t seen, const std::string& token,
                                const std::function<bool(const HttpAnswer&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    HttpAnswer answer;
    while (std::chrono::steady_clock::now() < deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      auto now = watch_->waitPast(seen, left);
      if (now == seen) {
        answer.raw = "no announcement reached B";
        break;
      }
      seen = now;
      answer = b_->call("GET", "/api/auth/me", nullptr, token);
      if (done(answer)) break;
    }
    return answer;
  }

  std::unique_ptr<ServerProcess> a_, b_;
  store::ChangeWatch* watch_ = nullptr;
};

TEST_F(CrossInstancePostgres, ChangesOnOneInstanceHoldOnTheOtherOnceAnnounced) {
  struct Case {
    const char* what;
    // Runs on A with a fresh session `token` and a second one `other`; answers the token whose
    // answer on B must change.
    std::function<std::string(const std::string& token, const std::string& other)> act;
    int status;
    const char* name;
  };
  // The password change comes last: later cases sign in with the old password.
  const Case cases[] = {
      {"sign-out",
       [&](const std::string& token, const std::string&) {
         EXPECT_EQ(a_->call("POST", "/api/auth/logout", json::object(), token).status, 204);
         return token;
       },
       401, nullptr},
      {"new name",
       [&](const std::string& token, const std::string&) {
         EXPECT_EQ(a_->call("PUT", "/api/profile", {{"name", "Anna Neumann"}}, token).status, 200);
         return token;
       },
       200, "Anna Neumann"},
      {"password change ends the other sessions",
       [&](const std::string& token, const std::string& other) {
         auto changed = a_->call(
             "POST", "/api/auth/password",
             {{"currentPassword", kPassword}, {"newPassword", "ein-neues-passwort"}}, token);
         EXPECT_EQ(changed.status, 200) << changed.raw;
         return other;
       },
       401, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto token = signIn();
    auto other = signIn();
    for (const auto& t : {token, other}) {
      auto cached = b_->call("GET", "/api/auth/me", nullptr, t);
      ASSERT_EQ(cached.status, 200) << cached.raw;
      ASSERT_EQ(cached.body["user"]["name"], "Anna Muster");
    }
    auto seen = watch_->events();
    auto watched = c.act(token, other);
    auto answer = meOnBOnceAnnounced(seen, watched, [&](const HttpAnswer& a) {
      return a.status == c.status && (!c.name || a.body["user"]["name"] == c.name);
    });
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (c.name) {
      EXPECT_EQ(answer.body["user"]["name"], c.name);
      EXPECT_EQ(a_->call("PUT", "/api/profile", {{"name", "Anna Muster"}}, token).status, 200);
    }
  }
}

TEST_F(CrossInstancePostgres, LostListeningConnectionIsReplaced) {
  auto token = signIn();
  ASSERT_EQ(b_->call("GET", "/api/auth/me", nullptr, token).status, 200);

  auto seen = watch_->events();
  a_->context().store->transaction([](store::Tx& tx) {
    tx.query(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE application_name = 'quandel-changes' AND datname = current_database()");
  });
  // The reconnect counts as a change (announcements may have been missed meanwhile).
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!(watch_->events() > seen && watch_->listening()) &&
         std::chrono::steady_clock::now() < deadline) {
    watch_->waitPast(watch_->events(), 100ms);
  }
  ASSERT_TRUE(watch_->listening());
  ASSERT_GT(watch_->events(), seen);

  ASSERT_EQ(b_->call("GET", "/api/auth/me", nullptr, token).status, 200);
  seen = watch_->events();
  ASSERT_EQ(a_->call("POST", "/api/auth/logout", json::object(), token).status, 204);
  auto answer =
      meOnBOnceAnnounced(seen, token, [](const HttpAnswer& a) { return a.status == 401; });
  EXPECT_EQ(answer.status, 401) << answer.raw;
}

}  // namespace
}  // namespace quandel::testing
