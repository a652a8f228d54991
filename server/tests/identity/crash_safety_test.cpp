// The whole server process killed with SIGKILL in the middle of a stream of writes from several
// clients: after a restart on the same data, every write it acknowledged is there and the database
// is intact.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "store/open.hpp"
#include "store/test_backends.hpp"
#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace quandel::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kPassword = "richtig-gutes-passwort";

// Parameterized by Backend, so the same crash run is made against SQLite and against PostgreSQL.
class CrashSafety : public ::testing::TestWithParam<Backend> {};

// Answers the owner's session token and throws on any status other than 200, so a failed sign-in
// after the restart fails the test.
std::string signIn(std::uint16_t port) {
  HttpClient client(port);
  auto answer = client.postJson("/api/auth/login",
                                {{"email", "inhaberin@example.de"}, {"password", kPassword}});
  if (answer.status != 200) throw std::runtime_error("sign-in: " + answer.body);
  return answer.json()["token"];
}

TEST_P(CrashSafety, AcknowledgedWritesSurviveSigkill) {
  QUANDEL_SKIP_WITHOUT(GetParam());
  auto db = freshDatabase(GetParam());
  EnvMap env = {{"QUANDEL_DATA_DIR", db.dataDir}, {"QUANDEL_ACCESS_LOG", "0"}};
  // The database URL is set only when the backend gives one; with an empty URL the server works on
  // its data directory alone.
  if (!db.databaseUrl.empty()) env["QUANDEL_DATABASE_URL"] = db.databaseUrl;
  ChildServer server(env);

  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  HttpClient setup(server.port());
  auto signup = setup.postJson("/api/auth/signup", {{"kind", "company"},
                                                    {"company", "Absturz GmbH"},
                                                    {"name", "Ina Haber"},
                                                    {"email", "inhaberin@example.de"},
                                                    {"password", kPassword},
                                                    {"acceptTerms", true},
                                                    {"website", ""},
                                                    {"startedAt", nowMs - 30'000},
                                                    {"sampleData", false}});
  ASSERT_EQ(signup.status, 201) << signup.body;
  const std::string token = signIn(server.port());

  // Each client adds colleagues one after the other and notes every one the server confirmed.
  constexpr int kClients = 4;
  // The clients insert into acknowledged and the main thread counts it, both under this mutex.
  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      try {
        HttpClient client(server.port());
        for (int i = 0; !stop; ++i) {
          const std::string email =
              "k" + std::to_string(c) + "-" + std::to_string(i) + "@example.de";
          auto answer = client.postJson(
              "/api/members", {{"name", "Kollegin Beispiel"}, {"email", email}, {"role", "member"}},
              {{"Authorization", "Bearer " + token}});
          // Any answer other than 201 ends this client without recording the email, so only
          // confirmed writes count.
          if (answer.status != 201) return;
          std::lock_guard lock(mutex);
          acknowledged.insert(email);
        }
      } catch (const std::exception&) {
        // The connection broke: the server is gone.
      }
    });
  }
  // The wait ends at 60 acknowledged writes or after 60 s, polled every 5 ms.
  auto enough = [&] {
    std::lock_guard lock(mutex);
    return acknowledged.size() >= 60;
  };
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!enough() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // The kill comes while the clients are still sending, so requests are in flight at that moment.
  // A process ended by a signal reports 128 plus the signal number.
  EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
  // Set only after the kill so that no client stops early; clients still waiting on a request end
  // through the exception or a non-201 answer.
  stop = true;
  for (auto& t : clients) t.join();
  // Read after join, so no client is still writing; fewer than 60 means the kill point was never
  // reached, and the server log is printed.
  ASSERT_GE(acknowledged.size(), 60u) << server.log();

  // For SQLite, the files are opened directly as the killed process left them, before the server
  // touches them again.
  if (db.databaseUrl.empty()) {
    // The file as the killed process left it: the log is replayed and every page checks out.
    auto store = store::openDatabase("", db.dataDir);
    auto check = store->read([](store::Tx& tx) { return tx.one("PRAGMA integrity_check"); });
    EXPECT_EQ(check->text(0), "ok");
  }

  // The restart reuses the same data directory and database, so all acknowledged emails must be
  // listed.
  server.restart();
  const std::string again = signIn(server.port());
  HttpClient client(server.port());
  auto members = client.get("/api/members", {{"Authorization", "Bearer " + again}});
  ASSERT_EQ(members.status, 200);
  std::set<std::string> stored;
  const auto list = members.json();
  for (const auto& m : list["items"]) {
    if (m["email"].is_string()) stored.insert(m["email"].get<std::string>());
  }
  std::vector<std::string> lost;
  for (const auto& email : acknowledged) {
    if (!stored.count(email)) lost.push_back(email);
  }
  // The message is built only when the expectation fails, and then lost has at least one entry for
  // front().
  EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged writes lost, first " << lost.front();
  // The restarted server must still accept new writes, not only serve old ones.
  auto more = client.postJson(
      "/api/members", {{"name", "Nach Neustart"}, {"email", "neu@example.de"}, {"role", "member"}},
      {{"Authorization", "Bearer " + again}});
  EXPECT_EQ(more.status, 201) << "writes go on after the restart: " << more.body;
}

INSTANTIATE_TEST_SUITE_P(Backends, CrashSafety,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace quandel::testing
