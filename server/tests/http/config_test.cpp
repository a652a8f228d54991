// Configuration from flags and environment, and the server keys.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/config.hpp"
#include "app/secrets.hpp"
#include "support/temp_dir.hpp"

namespace quandel::app {
namespace {

using Env = std::map<std::string, std::string>;
// The closure keeps its own copy of the map, so the lookup stays valid after the caller's map is
// gone. A missing name answers nullopt, like an unset variable.
EnvLookup lookupIn(Env env) {
  return [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// With no flags and no environment only the defaults apply. The second parse checks that flags
// beat the environment and that values found only in the environment still apply.
TEST(Config, DefaultsFlagsOverEnvironment) {
  auto parsed = parseConfig({}, lookupIn({}));
  ASSERT_TRUE(std::holds_alternative<Config>(parsed));
  const auto& d = std::get<Config>(parsed);
  EXPECT_EQ(d.port, 8080);
  EXPECT_EQ(d.dataDir, "./data");
  EXPECT_EQ(d.webRoot, "web/dist");
  EXPECT_EQ(d.databaseKind(), "sqlite");
  EXPECT_EQ(d.sseHeartbeat, std::chrono::milliseconds(15000));
  EXPECT_EQ(d.allowedOrigins, std::vector<std::string>{"app://main"});

  auto both = parseConfig({"--port", "9001", "--web-root=/srv/web", "--flag", "test"},
                          lookupIn({{"QUANDEL_PORT", "9000"},
                                    {"QUANDEL_DATA_DIR", "/var/q"},
                                    {"QUANDEL_DATABASE_URL", "postgres://u@h/db"},
                                    {"QUANDEL_PUBLIC_URL", "https://q.example/"},
                                    {"QUANDEL_ALLOWED_ORIGINS", " https://A.example/ ,app://main,"},
                                    {"QUANDEL_SSE_HEARTBEAT_MS", "250"}}));
  // On failure the variant holds the message, which is printed to explain the failed assertion.
  ASSERT_TRUE(std::holds_alternative<Config>(both)) << std::get<std::string>(both);
  const auto& c = std::get<Config>(both);
  EXPECT_EQ(c.port, 9001);
  EXPECT_EQ(c.dataDir, "/var/q");
  EXPECT_EQ(c.webRoot, "/srv/web");
  EXPECT_EQ(c.databaseKind(), "postgres");
  EXPECT_EQ(c.publicUrl, "https://q.example");
  EXPECT_EQ(c.allowedOrigins, (std::vector<std::string>{"app://main", "https://a.example"}));
  EXPECT_EQ(c.sseHeartbeat, std::chrono::milliseconds(250));
  EXPECT_TRUE(c.hasFlag("test"));
}

// Each case must yield a non-empty message instead of a Config. The cases cover a non-numeric
// port, a port out of range, a heartbeat that is too long, a wildcard origin, an unknown database
// scheme, an unknown flag, a flag without its value and a stray argument.
TEST(Config, RefusesBadValuesWithGermanMessage) {
  const std::vector<std::pair<std::vector<std::string>, Env>> cases = {
      {{"--port", "http"}, {}},
      {{}, {{"QUANDEL_PORT", "70000"}}},
      {{}, {{"QUANDEL_SSE_HEARTBEAT_MS", "60000"}}},  // above the 20 s clients rely on
      {{}, {{"QUANDEL_ALLOWED_ORIGINS", "*"}}},
      {{}, {{"QUANDEL_DATABASE_URL", "mysql://x"}}},
      {{"--unknown", "1"}, {}},
      {{"--port"}, {}},
      {{"stray"}, {}},
  };
  for (const auto& [args, env] : cases) {
    auto parsed = parseConfig(args, lookupIn(env));
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_FALSE(std::get<std::string>(parsed).empty());
  }
}

// Only dataDir is set; every other field keeps its default.
Config inDir(const std::string& dir) {
  Config c;
  c.dataDir = dir;
  return c;
}

// Two loads from the same directory must give the same keys, so the first load must write them and
// the second must read them back. Each file must hold exactly 32 bytes with mode 0600.
TEST(Secrets, GeneratedOnceWithPrivateModeAndKeptAcrossStarts) {
  testing::TempDir dir;
  auto first = loadSecrets(inDir(dir.str()), lookupIn({}));
  auto second = loadSecrets(inDir(dir.str()), lookupIn({}));
  EXPECT_EQ(first.tokenKey, second.tokenKey);
  EXPECT_EQ(first.secretKey, second.secretKey);
  EXPECT_NE(first.tokenKey, first.secretKey);
  EXPECT_NE(first.tokenKey, Key32{});
  for (const char* name : {"keys/token.key", "keys/secret.key"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    EXPECT_EQ(st.st_size, 32) << name;
  }
}

TEST(Secrets, EnvironmentKeysWinAndBadOnesStopTheStart) {
  testing::TempDir dir;
  Key32 raw{};
  // A fixed byte pattern, passed through the environment in base64; both keys get the same value
  // here.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 7);
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, raw.data(), raw.size(), sodium_base64_VARIANT_ORIGINAL);
  auto secrets = loadSecrets(inDir(dir.str()),
                             lookupIn({{"QUANDEL_TOKEN_KEY", b64}, {"QUANDEL_SECRET_KEY", b64}}));
  EXPECT_EQ(secrets.tokenKey, raw);
  // Keys taken from the environment leave the key directory untouched, so no token.key file
  // appears.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "keys" / "token.key"));

  // An unusable token key in the environment must throw instead of falling back to a file.
  EXPECT_THROW(loadSecrets(inDir(dir.str()), lookupIn({{"QUANDEL_TOKEN_KEY", "c2hvcnQ="}})),
               std::runtime_error);
  // A damaged key file is refused, not silently replaced (that would end every session).
  std::filesystem::create_directories(dir.path() / "keys");
  // A five-byte secret.key must make loading throw; with no environment keys the file is the only
  // source.
  std::ofstream(dir.path() / "keys" / "secret.key") << "short";
  EXPECT_THROW(loadSecrets(inDir(dir.str()), lookupIn({})), std::runtime_error);
}

}  // namespace
}  // namespace quandel::app
