/*
 * Drives the identity endpoints through the IdentityHttp fixture, with one server per test on
 * SQLite and on PostgreSQL and a pinned clock that pinClock moves to reach expiries and TOTP
 * steps. Most tests sign an owner up with ownerSession and make further calls with that token.
 * They check status codes, error codes and whether the error messages look German. Several tests
 * run a table of cases through one loop under SCOPED_TRACE, so a failure names its case. Within a
 * test the calls share server state in order: sessions, tickets and spent codes carry over from
 * one step to the next.
 */
#include "identity/identity_fixture.hpp"

namespace quandel::testing {
namespace {

using nlohmann::json;

// What a new user does: register, sign in, refresh, turn on 2FA, sign in with a code, invite a
// colleague who accepts, switch to a private space, sign out.
TEST_P(IdentityHttp, NewCompanyJourneyFromSignupToSignOut) {
  auto owner = ownerSession("Anna@Example.de ");
  auto token = owner["token"].get<std::string>();
  EXPECT_EQ(owner["user"]["role"], "owner");
  EXPECT_EQ(owner["tenant"]["name"], "Muster GmbH");
  // The slug follows from the company name: "Muster GmbH" becomes "muster-gmbh".
  EXPECT_EQ(owner["tenant"]["slug"], "muster-gmbh");
  EXPECT_EQ(owner["mustSetup2fa"], false);

  auto refreshed = call("POST", "/api/auth/refresh", json::object(), token);
  ASSERT_EQ(refreshed.status, 200);
  // One minute later, the token handed out by refresh must still be accepted.
  pinClock(kT0 + 60'000);
  ASSERT_EQ(call("GET", "/api/auth/me", nullptr, refreshed.body["token"]).status, 200);

  // The clock stands at kT0 + 60 000 ms, which is step kStep0 + 2 (60 s / 30 s), so setup is
  // confirmed with the current code.
  auto twofa = enable2fa(token, kStep0 + 2);
  ASSERT_EQ(twofa["recoveryCodes"].size(), 10u);
  auto second = login("anna@example.de");
  ASSERT_EQ(second.status, 200);
  ASSERT_EQ(second.body["needsTotp"], true);
  // The code for kStep0 + 3 is one step ahead of the clock and padded with spaces, so this checks
  // both the tolerance window and trimming.
  auto withCode = call(
      "POST", "/api/auth/login/2fa",
      {{"ticket", second.body["ticket"]}, {"code", " " + code(twofa["secret"], kStep0 + 3) + " "}});
  ASSERT_EQ(withCode.status, 200) << withCode.raw;
  token = withCode.body["token"];

  auto invite =
      call("POST", "/api/invites", {{"email", "ben@example.de"}, {"role", "member"}}, token);
  ASSERT_EQ(invite.status, 201) << invite.raw;
  auto inviteToken = invite.body["token"].get<std::string>();
  // The preview needs no token: the invite token in the path is enough.
  auto preview = call("GET", "/api/invites/" + inviteToken);
  ASSERT_EQ(preview.status, 200);
  EXPECT_EQ(preview.body["tenantName"], "Muster GmbH");
  EXPECT_EQ(preview.body["invitedBy"], "Anna Muster");
  EXPECT_EQ(preview.body["accountExists"], false);
  auto accepted = call("POST", "/api/invites/" + inviteToken + "/accept",
                       {{"name", "Ben Beispiel"}, {"password", kPassword}});
  ASSERT_EQ(accepted.status, 200) << accepted.raw;
  auto benToken = accepted.body["token"].get<std::string>();
  EXPECT_EQ(accepted.body["user"]["role"], "member");

  auto personal = call("POST", "/api/spaces/personal", json::object(), benToken);
  ASSERT_EQ(personal.status, 200);
  // Asking for the personal space a second time must give back the same tenant instead of a second
  // space.
  auto again = call("POST", "/api/spaces/personal", json::object(), benToken);
  EXPECT_EQ(again.body["space"]["tenantId"], personal.body["space"]["tenantId"]) << "idempotent";
  // Switching answers a new token for the personal space, and later calls use that token.
  auto switched = call("POST", "/api/auth/switch",
                       {{"tenantId", personal.body["space"]["tenantId"]}}, benToken);
  ASSERT_EQ(switched.status, 200);
  EXPECT_EQ(switched.body["space"]["kind"], "personal");
  EXPECT_EQ(switched.body["user"]["id"], accepted.body["user"]["id"]) << "one user id everywhere";
  auto spaces = call("GET", "/api/spaces", nullptr, switched.body["token"]);
  // Ben now belongs to two spaces: the company he was invited to and his personal one.
  EXPECT_EQ(spaces.body["items"].size(), 2u);
  EXPECT_EQ(spaces.body["hasPersonal"], true);
  EXPECT_EQ(spaces.body["currentTenantId"], personal.body["space"]["tenantId"]);

  ASSERT_EQ(call("POST", "/api/auth/logout", json::object(), switched.body["token"]).status, 204);
  // After sign-out the switched token is refused by both me and refresh, so refresh cannot revive
  // an ended session.
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, switched.body["token"]).status, 401);
  EXPECT_EQ(call("POST", "/api/auth/refresh", json::object(), switched.body["token"]).status, 401);
}

TEST_P(IdentityHttp, StatusRulesOfSignInAndSignedInCalls) {
  auto owner = ownerSession("anna@example.de");
  std::string token = owner["token"];
  // A guest is created without an email address, which shows an address is optional when adding
  // members.
  ASSERT_EQ(call("POST", "/api/members", {{"name", "Gert Gast"}, {"role", "guest"}}, token).status,
            201);
  auto guestCode = call("POST", "/api/members", {{"name", "Mia Mit"}, {"role", "member"}}, token);
  (void)guestCode;

  // A token for the right claims but signed with some other key.
  auto forged = identity::signJwt({{"sub", owner["user"]["id"]},
                                   {"tid", owner["tenant"]["id"]},
                                   {"sid", "x"},
                                   {"exp", kT0 / 1000 + 3600}},
                                  "not-the-server-key");
  // The signed-in token (checked and remembered by now) with its signature changed.
  std::string resigned = token;
  // rfind finds the last dot, so this index is the first character of the signature part;
  // switching between 'A' and 'B' always changes it.
  auto signature = resigned.rfind('.') + 1;
  resigned[signature] = resigned[signature] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    std::string method, path;
    json body;
    std::string token;
    int status;
    std::string code;
  };
  // An empty code means the body has an error object without a code field, as for the two failed
  // sign-ins.
  const std::vector<Case> cases = {
      {"no token", "GET", "/api/auth/me", nullptr, "", 401, "unauthorized"},
      {"garbage token", "GET", "/api/auth/me", nullptr, "abc.def.ghi", 401, "unauthorized"},
      {"forged token", "GET", "/api/auth/me", nullptr, forged, 401, "unauthorized"},
      {"known token, other signature", "GET", "/api/auth/me", nullptr, resigned, 401,
       "unauthorized"},
      {"wrong password",
       "POST",
       "/api/auth/login",
       {{"email", "anna@example.de"}, {"password", "falsch-falsch"}},
       "",
       401,
       ""},
      {"unknown user",
       "POST",
       "/api/auth/login",
       {{"email", "nobody@example.de"}, {"password", kPassword}},
       "",
       401,
       ""},
      {"empty sign-in",
       "POST",
       "/api/auth/login",
       {{"email", " "}, {"password", ""}},
       "",
       422,
       "missing_credentials"},
      {"body not JSON object", "POST", "/api/auth/login", json::array(), "", 400, "invalid_json"},
      {"wrong current password",
       "POST",
       "/api/auth/password",
       {{"currentPassword", "falsch-falsch"}, {"newPassword", "ganz-neues-passwort"}},
       token,
       422,
       "wrong_password"},
      {"new password too short",
       "POST",
       "/api/auth/password",
       {{"currentPassword", kPassword}, {"newPassword", "kurz"}},
       token,
       422,
       "weak_password"},
      {"2FA enable without setup",
       "POST",
       "/api/auth/2fa/enable",
       {{"code", "123456"}},
       token,
       409,
       "setup_missing"},
      {"2FA disable while off",
       "POST",
       "/api/auth/2fa/disable",
       {{"code", "123456"}},
       token,
       409,
       "not_enabled"},
      {"duplicate signup",
       "POST",
       "/api/auth/signup",
       {{"kind", "company"},
        {"company", "Zweite"},
        {"name", "Anna"},
        {"email", "ANNA@example.de"},
        {"password", kPassword},
        {"acceptTerms", true},
        {"startedAt", kT0 - 10000}},
       "",
       409,
       "email_taken"},
      {"switch to a foreign space",
       "POST",
       "/api/auth/switch",
       {{"tenantId", "00000000-0000-4000-8000-000000000000"}},
       token,
       404,
       "not_found"},
      {"microsoft is absent", "POST", "/api/auth/microsoft/start", json::object(), "", 501,
       "not_configured"},
  };
  // Each case goes through call, so the body is sent as JSON and the token only when non-empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = call(c.method, c.path, c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    EXPECT_EQ(answer.errorCode(), c.code);
    // An ASSERT here stops the test at the first answer without an error object, because the
    // message check below reads from it.
    ASSERT_TRUE(answer.body.is_object() && answer.body["error"].is_object()) << answer.raw;
    EXPECT_TRUE(looksGerman(answer.errorMessage())) << "shown to the user: " << answer.raw;
  }
  EXPECT_EQ(login("anna@example.de", "falsch-falsch").errorMessage(),
            "E-Mail oder Passwort stimmt nicht.");
  // The session is still open after every refusal in the table, including the forged and re-signed
  // tokens.
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, token).status, 200)
      << "none of the refusals above ended the session";
  EXPECT_EQ(call("GET", "/api/auth/microsoft/available").body, json({{"available", false}}));
  EXPECT_EQ(call("GET", "/api/auth/microsoft/link", nullptr, token).body["configured"], false);
  // A day without refresh: the token is past its expiry and the sign-in ends.
  pinClock(kT0 + 24 * 3600'000 + 1000);
  auto expired = call("GET", "/api/auth/me", nullptr, token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.errorCode(), "unauthorized");
}

// What the HTTP layer decides before any handler runs, on the identity endpoints themselves.
TEST_P(IdentityHttp, TransportRulesHoldOnIdentityEndpoints) {
  std::string token = ownerSession("anna@example.de")["token"];
  const std::string jsonType = "application/json";
  // The password alone has 1 << 20 = 1 048 576 characters, so with the JSON around it the body is
  // more than 1 MB.
  const std::string huge =
      json({{"email", "anna@example.de"}, {"password", std::string(1 << 20, 'x')}}).dump();
  struct Case {
    const char* what;
    std::string method, path, body;
    std::map<std::string, std::string> headers;
    int status;
    std::string code;
  };
  // These cases carry raw body strings and explicit headers rather than JSON values, so form data
  // and broken JSON can be sent.
  const std::vector<Case> cases = {
      {"sign-in as a form",
       "POST",
       "/api/auth/login",
       "email=a&password=b",
       {{"Content-Type", "application/x-www-form-urlencoded"}},
       415,
       "unsupported_type"},
      {"sign-in over 1 MB",
       "POST",
       "/api/auth/login",
       huge,
       {{"Content-Type", jsonType}},
       413,
       "too_large"},
      {"broken JSON",
       "POST",
       "/api/auth/login",
       "{\"email\":",
       {{"Content-Type", jsonType}},
       400,
       "invalid_json"},
      {"unknown endpoint", "GET", "/api/auth/nirgends", "", {}, 404, "not_found"},
      {"wrong method",
       "DELETE",
       "/api/auth/me",
       "",
       {{"Authorization", "Bearer " + token}},
       405,
       "method_not_allowed"},
      {"lower-case scheme is no bearer token",
       "GET",
       "/api/auth/me",
       "",
       {{"Authorization", "bearer"}},
       401,
       "unauthorized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = server_->callRaw(c.method, c.path, c.body, c.headers);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    EXPECT_EQ(answer.errorCode(), c.code);
    EXPECT_TRUE(looksGerman(answer.errorMessage())) << answer.raw;
    // rfind with position 0 tests for a prefix, so a content-type such as "application/json;
    // charset=utf-8" also passes.
    EXPECT_EQ(answer.headers["content-type"].rfind(jsonType, 0), 0u);
  }

  // The desktop host's origin may call the sign-in from its own page; a foreign origin gets no
  // CORS permission for it.
  auto preflight = server_->callRaw("OPTIONS", "/api/auth/login", "",
                                    {{"Origin", "app://main"},
                                     {"Access-Control-Request-Method", "POST"},
                                     {"Access-Control-Request-Headers", "content-type"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers["access-control-allow-origin"], "app://main");
  EXPECT_NE(preflight.headers["access-control-allow-headers"].find("Authorization"),
            std::string::npos);
  // The sign-in succeeds for both origins; only the allow-origin header in the answer differs.
  for (const auto& [origin, allowed] : std::vector<std::pair<std::string, bool>>{
           {"app://main", true}, {"https://evil.example", false}}) {
    SCOPED_TRACE(origin);
    auto signIn = server_->call("POST", "/api/auth/login",
                                {{"email", "anna@example.de"}, {"password", kPassword}}, "",
                                {{"Origin", origin}});
    EXPECT_EQ(signIn.status, 200);
    EXPECT_EQ(signIn.headers.count("access-control-allow-origin"), allowed ? 1u : 0u);
  }
}

TEST_P(IdentityHttp, RolesGuardAdminEndpoints) {
  auto owner = ownerSession("anna@example.de");
  std::string token = owner["token"];
  auto mia = call("POST", "/api/members", {{"name", "Mia Mit"}, {"role", "member"}}, token);
  ASSERT_EQ(mia.status, 201) << mia.raw;
  // The login name is built from the company slug and the lower-cased name parts joined by dots:
  // "Mia Mit" becomes "muster-gmbh.mia.mit".
  EXPECT_EQ(mia.body["loginName"], "muster-gmbh.mia.mit");
  // Signing in with the start code answers a ticket, and setting an own password with that ticket
  // answers Mia's token.
  auto first = login(mia.body["loginName"], mia.body["startCode"]);
  auto set = call("POST", "/api/auth/login/password",
                  {{"ticket", first.body["ticket"]}, {"password", kPassword}});
  std::string miaToken = set.body["token"];
  for (auto [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"POST", "/api/invites"},
           {"GET", "/api/invites"},
           {"PUT", "/api/settings/2fa-required"},
           {"POST", "/api/members"},
           {"PATCH", "/api/members/" + owner["user"]["id"].get<std::string>()}}) {
    SCOPED_TRACE(method + " " + path);
    // One body carries the fields for all five endpoints, so each refusal comes from the role and
    // not from a missing field.
    auto answer =
        call(method, path,
             {{"email", "x@example.de"}, {"required", true}, {"role", "admin"}, {"name", "Xaver"}},
             miaToken);
    EXPECT_EQ(answer.status, 403);
  }
  // Changes to a member hold for the member's very next call, whatever was seen just before.
  std::string miaId = mia.body["userId"];
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, miaToken).body["user"]["role"], "member");
  // Mia's token was just used with the member role; the promotion must show on her very next call.
  ASSERT_EQ(call("PATCH", "/api/members/" + miaId, {{"role", "admin"}}, token).status, 200);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, miaToken).body["user"]["role"], "admin");
  EXPECT_EQ(call("GET", "/api/invites", nullptr, miaToken).status, 200);
  // Removing Mia ends her session: her next call is refused with 401.
  ASSERT_EQ(call("DELETE", "/api/members/" + miaId, nullptr, token).status, 204);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, miaToken).status, 401);

  // The last owner stays an owner.
  auto demote = call("PATCH", "/api/members/" + owner["user"]["id"].get<std::string>(),
                     {{"role", "member"}}, token);
  EXPECT_EQ(demote.status, 409);
  EXPECT_EQ(demote.errorCode(), "last_owner");
}

// Start code → own password → signed in; the code is spent.
TEST_P(IdentityHttp, StartCodeLeadsToFirstPassword) {
  std::string token = ownerSession("anna@example.de")["token"];
  auto member =
      call("POST", "/api/members",
           {{"name", "Jörg Müller"}, {"role", "member"}, {"email", "joerg@example.de"}}, token);
  ASSERT_EQ(member.status, 201) << member.raw;
  std::string loginName = member.body["loginName"], startCode = member.body["startCode"];
  // Umlauts are transliterated in the login name: "Jörg Müller" becomes "joerg.mueller".
  EXPECT_EQ(loginName, "muster-gmbh.joerg.mueller");

  bool mailed = false;
  for (const auto& m : server_->outbox()) {
    mailed |= m["kind"] == "start-code" && m["to"] == "joerg@example.de" &&
              m["body"].get<std::string>().find(startCode) != std::string::npos;
  }
  EXPECT_TRUE(mailed) << "the start code goes out through the outbox";

  // The login name is accepted with surrounding spaces and in a different case.
  auto first = login(" " + std::string("MUSTER-GMBH.Joerg.Mueller") + " ", startCode);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.body["mustSetPassword"], true);
  EXPECT_EQ(first.body["firstName"], "Jörg");
  EXPECT_EQ(first.body["loginName"], loginName);
  // Nine characters are too short for a password, so the ticket stays usable for the next attempt.
  auto tooShort = call("POST", "/api/auth/login/password",
                       {{"ticket", first.body["ticket"]}, {"password", "123456789"}});
  EXPECT_EQ(tooShort.status, 422);
  auto set = call("POST", "/api/auth/login/password",
                  {{"ticket", first.body["ticket"]}, {"password", "mein-eigenes-passwort"}});
  ASSERT_EQ(set.status, 200) << set.raw;
  EXPECT_EQ(set.body["user"]["role"], "member");
  // The ticket was spent by the successful password setup, so reusing it is refused.
  EXPECT_EQ(call("POST", "/api/auth/login/password",
                 {{"ticket", first.body["ticket"]}, {"password", "noch-ein-passwort"}})
                .status,
            422)
      << "a ticket is good once";
  EXPECT_EQ(login(loginName, startCode).status, 401) << "the start code is spent";
  // From now on the member can also sign in with the email address given when the member was
  // added.
  EXPECT_EQ(login("joerg@example.de", "mein-eigenes-passwort").status, 200);
}

TEST_P(IdentityHttp, TotpAcceptsOneStepEitherSideOnceAndRecoveryCodesOnce) {
  std::string token = ownerSession("anna@example.de")["token"];
  auto twofa = enable2fa(token, kStep0);
  std::string secret = twofa["secret"];
  // Each case gets a fresh ticket, so ticket attempt limits do not interfere and only the code
  // decides.
  auto ticket = [&] {
    auto l = login("anna@example.de");
    EXPECT_EQ(l.body["needsTotp"], true);
    return l.body["ticket"].get<std::string>();
  };
  // From here the clock stands at step kStep0 + 10; codes for steps 9 to 11 are within the window,
  // and 8 and 12 are outside it.
  pinClock(kT0 + 10 * 30'000);  // step kStep0 + 10
  struct Case {
    const char* what;
    std::string code;
    int status;
  };
  // The order of cases matters: the code for step 10 is refused at the end once step 11 has been
  // used, so the server must remember the last step used, not only the codes used.
  const std::vector<Case> cases = {
      {"two steps late", code(secret, kStep0 + 8), 422},
      {"one step late", code(secret, kStep0 + 9), 200},
      {"same code again", code(secret, kStep0 + 9), 422},
      {"current step", code(secret, kStep0 + 10), 200},
      {"one step early", code(secret, kStep0 + 11), 200},
      {"two steps early", code(secret, kStep0 + 12), 422},
      {"an older step after a newer one", code(secret, kStep0 + 10), 422},
      {"recovery code", twofa["recoveryCodes"][0], 200},
      {"recovery code again", twofa["recoveryCodes"][0], 422},
      {"recovery code in lower case", std::string(twofa["recoveryCodes"][1]), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto codeText = c.code;
    // The second recovery code is sent lower-cased to show that recovery codes are matched
    // regardless of case.
    if (std::string(c.what) == "recovery code in lower case") {
      for (auto& ch : codeText)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    auto answer = call("POST", "/api/auth/login/2fa", {{"ticket", ticket()}, {"code", codeText}});
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (c.status == 422) {
      EXPECT_EQ(answer.errorCode(), "invalid_code");
    }
  }
  // Two of the ten recovery codes were used, so 8 remain.
  EXPECT_EQ(call("GET", "/api/auth/2fa", nullptr, token).body["recoveryLeft"], 8);
}

TEST_P(IdentityHttp, TicketsExpireAndAllowFewAttempts) {
  std::string token = ownerSession("anna@example.de")["token"];
  std::string secret = enable2fa(token)["secret"];
  auto t = login("anna@example.de").body["ticket"].get<std::string>();
  // Five wrong codes use up this ticket's attempts.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(call("POST", "/api/auth/login/2fa", {{"ticket", t}, {"code", "000000"}}).errorCode(),
              "invalid_code");
  }
  // The code for kStep0 + 1 lies within the window at kT0, so only the used-up ticket can explain
  // this refusal.
  auto exhausted =
      call("POST", "/api/auth/login/2fa", {{"ticket", t}, {"code", code(secret, kStep0 + 1)}});
  EXPECT_EQ(exhausted.status, 422);
  EXPECT_EQ(exhausted.errorCode(), "ticket_invalid");

  auto late = login("anna@example.de").body["ticket"].get<std::string>();
  // Eleven minutes later the ticket has expired. The code sent is for the current step (kT0 + 660
  // 000 ms) / 30 000 = kStep0 + 22, so only the ticket's age is wrong.
  pinClock(kT0 + 11 * 60'000);
  auto expired = call("POST", "/api/auth/login/2fa",
                      {{"ticket", late}, {"code", code(secret, (kT0 + 11 * 60'000) / 30'000)}});
  EXPECT_EQ(expired.errorCode(), "ticket_invalid");
}

TEST_P(IdentityHttp, RequiredSecondFactorBlocksUntilSetupIsComplete) {
  auto owner = ownerSession("anna@example.de");
  std::string token = owner["token"];
  // The company now requires a second factor; Anna's open session has not set one up yet.
  ASSERT_EQ(call("PUT", "/api/settings/2fa-required", {{"required", true}}, token).status, 200);

  auto relogin = login("anna@example.de");
  EXPECT_EQ(relogin.body["mustSetup2fa"], true);
  // The session already open learns of the demand on its next call, not only at the next sign-in.
  struct Case {
    std::string method, path;
    json body;
    bool allowed;
  };
  // Allowed are the calls needed to finish setup (me, the 2FA status, reading the profile, health
  // and refresh). Everything else, including writes to the profile, must be refused with
  // setup_required.
  const std::vector<Case> cases = {
      {"GET", "/api/auth/me", nullptr, true},
      {"GET", "/api/auth/2fa", nullptr, true},
      {"GET", "/api/profile", nullptr, true},
      {"GET", "/api/health", nullptr, true},
      {"POST", "/api/auth/refresh", json::object(), true},
      {"GET", "/api/spaces", nullptr, false},
      {"GET", "/api/members", nullptr, false},
      {"GET", "/api/invites", nullptr, false},
      {"PUT", "/api/profile", {{"salutation", "sie"}}, false},
      {"PUT", "/api/people/me/settings", {{"digestMail", true}}, false},
      {"POST", "/api/spaces/personal", json::object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    auto answer = call(c.method, c.path, c.body, token);
    if (c.allowed) {
      EXPECT_NE(answer.status, 403) << answer.raw;
      EXPECT_LT(answer.status, 300) << answer.raw;
    } else {
      EXPECT_EQ(answer.status, 403);
      EXPECT_EQ(answer.errorCode(), "setup_required");
      EXPECT_TRUE(looksGerman(answer.errorMessage())) << answer.errorMessage();
    }
  }
  // Completing setup without a second factor is a conflict, and details.missing names what is
  // still needed.
  auto incomplete = call("POST", "/api/auth/setup/complete", json::object(), token);
  EXPECT_EQ(incomplete.status, 409);
  EXPECT_EQ(incomplete.errorCode(), "setup_incomplete");
  EXPECT_NE(incomplete.errorMessage().find("Zwei-Schritt"), std::string::npos);
  EXPECT_EQ(incomplete.body["error"]["details"]["missing"], json({"2fa"}));

  auto twofa = enable2fa(token);
  auto complete = call("POST", "/api/auth/setup/complete", json::object(), token);
  ASSERT_EQ(complete.status, 200);
  EXPECT_EQ(complete.body["mustSetup2fa"], false);
  // The token from setup/complete is no longer blocked from the company's spaces.
  EXPECT_EQ(call("GET", "/api/spaces", nullptr, complete.body["token"]).status, 200);
  // A valid recovery code is not enough to turn the factor off while the company requires it.
  auto off = call("POST", "/api/auth/2fa/disable", {{"code", twofa["recoveryCodes"][0]}}, token);
  EXPECT_EQ(off.status, 403) << "the company demands it";
}

TEST_P(IdentityHttp, SessionsEndOnLogoutLifetimeAndSecurityChanges) {
  auto first = ownerSession("anna@example.de");
  std::string a = first["token"];
  // A second session b is opened next to a, to show which changes end only some sessions.
  std::string b = login("anna@example.de").body["token"];

  // Refresh keeps the session: signing out with the new token ends the old one as well.
  std::string a2 = call("POST", "/api/auth/refresh", json::object(), a).body["token"];
  // Refresh keeps the same session, so signing out with a2 also makes a unusable.
  ASSERT_EQ(call("POST", "/api/auth/logout", json::object(), a2).status, 204);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, a).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, b).status, 200) << "other sessions stay";

  // A password change ends the other sessions and keeps the current one.
  std::string c = login("anna@example.de").body["token"];
  auto changed = call("POST", "/api/auth/password",
                      {{"currentPassword", kPassword}, {"newPassword", "ein-neues-passwort"}}, c);
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, b).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, c).status, 200);

  // Turning on 2FA does the same.
  std::string d = login("anna@example.de", "ein-neues-passwort").body["token"];
  // Turning on 2FA from session c ends d, which was opened before, and keeps c.
  enable2fa(c);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, d).status, 401);
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, c).status, 200);

  // A wrong code on a signed-in call is refused without ending the session.
  for (const std::string& wrong : std::vector<std::string>{"000000", "ABCD-EFGH-IJKL"}) {
    // One code has the shape of a TOTP code and the other the shape of a recovery code; both are
    // refused as invalid_code while the session stays open.
    auto off = call("POST", "/api/auth/2fa/disable", {{"code", wrong}}, c);
    EXPECT_EQ(off.status, 422) << wrong;
    EXPECT_EQ(off.errorCode(), "invalid_code");
  }
  EXPECT_EQ(call("GET", "/api/auth/me", nullptr, c).status, 200);

  // Refreshing every 20 hours keeps a session going, but never past its absolute 30 days.
  constexpr std::int64_t kHour = 3600'000;
  std::int64_t t = kT0;
  int refreshes = 0;
  // Session c starts at kT0. Refreshes at 20 h, 40 h, up to 700 h succeed (35 in all), and each
  // new token is still fresh. The refresh at 720 h = 30 days is refused because of the absolute
  // limit; the 60-refresh bound only ends the loop if no refusal ever comes.
  for (;;) {
    t += 20 * kHour;
    pinClock(t);
    auto r = call("POST", "/api/auth/refresh", json::object(), c);
    if (r.status != 200) {
      EXPECT_EQ(r.status, 401);
      break;
    }
    c = r.body["token"];
    ASSERT_LT(++refreshes, 60);
  }
  // The loop ended at the first refused refresh, and this checks that it came at exactly 30 days.
  EXPECT_EQ(t - kT0, 30 * 24 * kHour);
}

// Every IdentityHttp test runs once per backend. The fixture's SetUp skips a backend that is not
// available, and backendName names the instances.
INSTANTIATE_TEST_SUITE_P(Backends, IdentityHttp,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace quandel::testing
