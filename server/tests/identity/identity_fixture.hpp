// A started server per test, called over HTTP, on the backend of the test parameter, with its clock
// pinned so that one-time codes and lifetimes are deterministic.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "identity/crypto.hpp"
#include "identity/tokens.hpp"
#include "support/german_text.hpp"
#include "support/identity_server.hpp"

namespace quandel::testing {

// A time on a 30-second boundary, so TOTP steps are easy to reason about.
constexpr std::int64_t kT0 = 1'900'000'020'000;
constexpr std::int64_t kStep0 = kT0 / 1000 / 30;
constexpr const char* kPassword = "richtig-gutes-passwort";

class IdentityHttp : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QUANDEL_SKIP_WITHOUT(GetParam());
    server_ = std::make_unique<ServerProcess>(GetParam());
    server_->start();
    pinClock(kT0);
  }

  HttpAnswer call(const std::string& method, const std::string& path,
                  const nlohmann::json& body = nullptr, const std::string& token = "") {
    return server_->call(method, path, body, token);
  }

  void pinClock(std::int64_t ms) {
    server_->pinClock(ms);
    now_ = ms;
  }
  std::int64_t now_ = kT0;

  HttpAnswer signup(const std::string& email, const std::string& company = "Muster GmbH",
                    const std::string& name = "Anna Muster") {
    nlohmann::json body = {{"kind", company.empty() ? "personal" : "company"},
                           {"name", name},
                           {"email", email},
                           {"password", kPassword},
                           {"acceptTerms", true},
                           {"website", ""},
                           {"startedAt", now_ - 20000},
                           {"sampleData", true},
                           {"pack", "kanzlei"}};
    if (!company.empty()) body["company"] = company;
    return call("POST", "/api/auth/signup", body);
  }

  HttpAnswer login(const std::string& name, const std::string& password = kPassword) {
    return call("POST", "/api/auth/login", {{"email", name}, {"password", password}});
  }

  // Registers a company and signs its owner in; answers the sign-in answer.
  nlohmann::json ownerSession(const std::string& email,
                              const std::string& company = "Muster GmbH") {
    auto s = signup(email, company);
    EXPECT_EQ(s.status, 201) << s.raw;
    auto l = login(email);
    EXPECT_EQ(l.status, 200) << l.raw;
    return l.body;
  }

  static std::string code(const std::string& base32Secret, std::int64_t step) {
    return identity::totpCode(*identity::base32Decode(base32Secret), step);
  }

  // Turns on the second factor; answers {secret, recoveryCodes}.
  nlohmann::json enable2fa(const std::string& token, std::int64_t step = kStep0) {
    auto setup = call("POST", "/api/auth/2fa/setup", nlohmann::json::object(), token);
    EXPECT_EQ(setup.status, 200) << setup.raw;
    auto secret = setup.body["secret"].get<std::string>();
    auto enable = call("POST", "/api/auth/2fa/enable", {{"code", code(secret, step)}}, token);
    EXPECT_EQ(enable.status, 200) << enable.raw;
    return {{"secret", secret}, {"recoveryCodes", enable.body["recoveryCodes"]}};
  }

  std::unique_ptr<ServerProcess> server_;
};

}  // namespace quandel::testing
