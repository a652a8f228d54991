// The real binary: start, access log, graceful stop on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <thread>

#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace quandel::testing {
namespace {

using namespace std::chrono_literals;

// Starts the real binary as a child process and sends three requests that carry secrets in a query
// string or in the path. It then stops the server with SIGTERM, expects exit code 0 and checks the
// full captured log.
TEST(ServerProcess, LogsOneJsonLinePerRequestWithoutSecrets) {
  ChildServer server;
  HttpClient client(server.port());
  const std::string token = "Zq8vN3xK5mP2rT7wY1bC4dF6gH9jL0sA";
  EXPECT_EQ(client.get("/api/health?token=geheim-abc&password=Sommer2026").status, 200);
  client.get("/api/invites/" + token);
  client.get("/s/" + token + "?download=1");
  EXPECT_EQ(server.stop(SIGTERM), 0);

  const std::string log = server.log();
  for (const char* secret : {"geheim-abc", "Sommer2026", "download=1"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  // The token travels as a path segment, not as a query value, so the logged path must leave it
  // out as well.
  EXPECT_EQ(log.find(token), std::string::npos);
  std::istringstream lines(log);
  std::string line;
  int requests = 0;
  while (std::getline(lines, line)) {
    // Parsing with no callback and exceptions off yields a discarded value instead of throwing, so
    // a bad line fails the test with its text shown.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(entry.is_discarded()) << "not JSON: " << line;
    // Only request entries are counted and checked; start-up and stop lines are skipped.
    if (entry.value("msg", "") != "request") continue;
    ++requests;
    for (const char* key : {"method", "path", "status", "ms", "time"}) {
      EXPECT_TRUE(entry.contains(key)) << line;
    }
    // The logged path keeps no query string at all.
    EXPECT_EQ(entry["path"].get<std::string>().find('?'), std::string::npos) << line;
  }
  EXPECT_GE(requests, 3);  // the start-up probe adds more
}

// Holds a keep-alive connection open after one answered request, then stops the server with
// SIGTERM and measures how long the stop takes.
TEST(ServerProcess, SigtermEndsIdleConnectionsFinishesAndExitsCleanly) {
  ChildServer server;
  RawConnection idle(server.port());
  idle.send("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
  idle.readUntil("\"ok\":true", 3s);
  ASSERT_NE(idle.received().find("\"ok\":true"), std::string::npos);

  auto started = std::chrono::steady_clock::now();
  // The stop must finish in under 5 s even though the idle client never hangs up, so the server
  // may not wait for idle connections to close on their own.
  EXPECT_EQ(server.stop(SIGTERM, 10000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The server itself must close the idle connection, and readToClose has to see that close within
  // 1 s.
  EXPECT_TRUE(idle.readToClose(1s)) << "idle keep-alive connection left open";
  // The last log entry must report that the server stopped.
  EXPECT_NE(server.log().find("\"msg\":\"stopped\""), std::string::npos);
}

TEST(ServerProcess, RefusesToStartOnBadConfiguration) {
  // Both a key the server rejects and a port that is not a number make the child fail at start,
  // which ChildServer reports as a runtime_error.
  EXPECT_THROW(ChildServer(EnvMap{{"QUANDEL_TOKEN_KEY", "kurz"}}), std::runtime_error);
  EXPECT_THROW(ChildServer(EnvMap{}, {"--port", "nope"}), std::runtime_error);
}

}  // namespace
}  // namespace quandel::testing
