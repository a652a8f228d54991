/*
 * Tests the identity routes over HTTP: sign-up, invitations, tenant isolation, personal settings,
 * avatars, profile, rate limits and restarts, each run once on SQLite and once on PostgreSQL. The
 * IdentityHttp fixture supplies call for JSON requests with an optional token, along with signup,
 * login, ownerSession, a server with an outbox and restart, and pinClock for setting the server's
 * time. Tests move the clock past expiry and rate-limit windows and then pin it back to kT0. The
 * last test hooks the slugChosen callback to force sign-ups to race for the same slug.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "identity/identity_fixture.hpp"
#include "identity/routes.hpp"

namespace quandel::testing {
namespace {

using nlohmann::json;

// Adds nothing to IdentityHttp; it only gives this file's tests their own suite for the backend
// instantiation.
class AccountsHttp : public IdentityHttp {};

// Smallest images of each kind, enough for the magic-byte check.
const std::string kPng =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
    "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
// The "jpeg declared as png" case expects this accepted, so the declared type is not what decides.
const std::string kJpegDeclaredPng = "data:image/png;base64,/9j/4AAQSkZJRgABAQ==";
const std::string kGif = "data:image/gif;base64,R0lGODlhAQABAAAAACw=";
// The "html declared as png" case expects this refused with 415.
const std::string kHtmlAsPng = "data:image/png;base64,PGh0bWw+PHNjcmlwdD48L3NjcmlwdD4=";

TEST_P(AccountsHttp, SignupChecksRecordsAndTurnsAwayRobots) {
  json base = {{"kind", "company"},     {"company", "Bäckerei Süß"},
               {"name", "Anna"},        {"email", "anna@example.de"},
               {"password", kPassword}, {"acceptTerms", true},
               {"website", ""},         {"startedAt", now_ - 10000},
               {"sampleData", true},    {"pack", "bau"}};
  // Returns a copy of base with patch merged in as a JSON merge patch, so each case changes one
  // field and keeps the rest valid.
  auto with = [&](json patch) {
    auto b = base;
    b.merge_patch(patch);
    return b;
  };
  struct Case {
    const char* what;
    json body;
    int status;
    std::string message;
  };
  // A one-letter company name counts as missing, and so does a blank own name. A password of nine
  // characters is too short. startedAt 500 ms before now counts as filled too fast, while base
  // uses 10000.
  const std::vector<Case> cases = {
      {"company name missing", with({{"company", "B"}}), 422, "Wie heißt Deine Firma?"},
      {"own name missing", with({{"name", " "}}), 422, "Wie heißt Du?"},
      {"bad e-mail", with({{"email", "anna@example"}}), 422, "Bitte gib eine gültige E-Mail an."},
      {"short password", with({{"password", "123456789"}}), 422, ""},
      {"no consent", with({{"acceptTerms", false}}), 422,
       "Bitte stimme den Nutzungsbedingungen zu."},
      {"filled too fast", with({{"startedAt", now_ - 500}}), 422, ""},
      {"unknown kind", with({{"kind", "verein"}}), 422, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = call("POST", "/api/auth/signup", c.body);
    EXPECT_EQ(answer.status, c.status) << answer.raw;
    if (!c.message.empty()) {
      EXPECT_EQ(answer.errorMessage(), c.message);
    }
  }
  // A filled website field marks a robot. It gets a 200 that looks like success, yet no account
  // exists afterwards.
  auto robot = call("POST", "/api/auth/signup", with({{"website", "http://spam.example"}}));
  EXPECT_EQ(robot.status, 200) << "robots see success";
  EXPECT_EQ(login("anna@example.de").status, 401) << "but nothing was created";

  EXPECT_EQ(call("GET", "/api/auth/signup").body["open"], true);
  auto made = call("POST", "/api/auth/signup", base);
  ASSERT_EQ(made.status, 201) << made.raw;
  auto session = login("anna@example.de");
  // The slug is derived from the company name: umlauts become ae and ue, ß becomes ss, and the
  // space becomes a dash.
  EXPECT_EQ(session.body["tenant"]["slug"], "baeckerei-suess");
  // An empty company name creates a personal tenant.
  auto personal = signup("paul@example.de", "", "Paul Privat");
  ASSERT_EQ(personal.status, 201);
  EXPECT_EQ(login("paul@example.de").body["tenant"]["kind"], "personal");
}

TEST_P(AccountsHttp, InvitationsAreBoundSingleUseAndExpire) {
  auto owner = ownerSession("anna@example.de");
  std::string token = owner["token"];
  auto invite = [&](const std::string& email, const std::string& role = "member") {
    auto a = call("POST", "/api/invites", {{"email", email}, {"role", role}}, token);
    EXPECT_EQ(a.status, 201) << a.raw;
    return a.body["token"].get<std::string>();
  };
  auto t1 = invite("ben@example.de");
  // The invitation is bound to its address: another address gets 422, while the same address in
  // other letter case is accepted.
  auto wrongMail = call("POST", "/api/invites/" + t1 + "/accept",
                        {{"email", "eve@example.de"}, {"name", "Eve"}, {"password", kPassword}});
  EXPECT_EQ(wrongMail.status, 422);
  ASSERT_EQ(call("POST", "/api/invites/" + t1 + "/accept",
                 {{"email", "BEN@example.de"}, {"name", "Ben"}, {"password", kPassword}})
                .status,
            200);
  // A used token gives 404 to a second accept and to a preview, just like a token that never
  // existed.
  EXPECT_EQ(
      call("POST", "/api/invites/" + t1 + "/accept", {{"name", "Ben"}, {"password", kPassword}})
          .status,
      404)
      << "single use";
  EXPECT_EQ(call("GET", "/api/invites/" + t1).status, 404);
  EXPECT_EQ(call("GET", "/api/invites/not-a-token").status, 404);
  // Inviting an address that already belongs to a member gives 409.
  EXPECT_EQ(call("POST", "/api/invites", {{"email", "ben@example.de"}}, token).status, 409)
      << "already a member";

  auto mails = server_->outbox();
  bool mailed = false;
  for (const auto& m : mails) {
    // The invitation mail goes to the invited address, and its body contains /einladung/ followed
    // by the token.
    mailed |= m["kind"] == "invite" && m["to"] == "ben@example.de" &&
              m["body"].get<std::string>().find("/einladung/" + t1) != std::string::npos;
  }
  EXPECT_TRUE(mailed);

  auto t2 = invite("carl@example.de");
  // 15 days after kT0, in milliseconds, lies past the 14-day expiry. The clock then goes back and
  // the owner logs in again.
  pinClock(kT0 + 15LL * 24 * 3600'000);
  EXPECT_EQ(call("GET", "/api/invites/" + t2).status, 404) << "expired after 14 days";
  pinClock(kT0);
  token = login("anna@example.de").body["token"];

  // Someone with an account elsewhere joins with the password and keeps the user id.
  ASSERT_EQ(signup("dora@example.de", "Dora AG", "Dora").status, 201);
  auto doraId = login("dora@example.de").body["user"]["id"];
  auto t3 = invite("dora@example.de", "admin");
  auto preview = call("GET", "/api/invites/" + t3);
  EXPECT_EQ(preview.body["accountExists"], true);
  EXPECT_EQ(preview.body["role"], "admin");
  // For an existing account only the password is asked for. A wrong one gives 422; the right one
  // joins and keeps the user id.
  EXPECT_EQ(call("POST", "/api/invites/" + t3 + "/accept", {{"password", "falsch-falsch"}}).status,
            422);
  auto joined = call("POST", "/api/invites/" + t3 + "/accept", {{"password", kPassword}});
  ASSERT_EQ(joined.status, 200) << joined.raw;
  EXPECT_EQ(joined.body["user"]["id"], doraId);
  // After joining, the session belongs to the inviting tenant.
  EXPECT_EQ(joined.body["tenant"]["name"], "Muster GmbH");
  // Her account is her own: the company that invited her cannot reset its password.
  auto takeover = call("POST", "/api/members/" + doraId.get<std::string>() + "/start-code",
                       json::object(), token);
  EXPECT_EQ(takeover.status, 409) << takeover.raw;
  EXPECT_EQ(login("dora@example.de").status, 200);
  auto made = call("POST", "/api/members", {{"name", "Mia Neu"}, {"role", "member"}}, token);
  ASSERT_EQ(made.status, 201) << made.raw;
  auto again =
      call("POST", "/api/members/" + made.body["userId"].get<std::string>() + "/start-code",
           json::object(), token);
  // An account the company created itself can be given a new start code, unlike the joined account
  // above.
  EXPECT_EQ(again.status, 200) << "an account the company made gets a new start code";

  auto list = call("GET", "/api/invites", nullptr, token);
  ASSERT_EQ(list.status, 200);
  // All three invitations created are listed, used and expired ones included; the one refused with
  // 409 is not.
  EXPECT_EQ(list.body["items"].size(), 3u);
}

TEST_P(AccountsHttp, TenantsNeverSeeOrChangeEachOther) {
  auto a = ownerSession("anna@example.de", "Alpha GmbH");
  auto b = ownerSession("bert@example.de", "Beta GmbH");
  std::string ta = a["token"], tb = b["token"];
  std::string bertId = b["user"]["id"];
  // The second tenant gets an avatar and an invitation, so there is something foreign to reach
  // for.
  ASSERT_EQ(call("PUT", "/api/profile/avatar", {{"dataUrl", kPng}}, tb).status, 200);
  auto bInvite = call("POST", "/api/invites", {{"email", "x@example.de"}}, tb);
  ASSERT_EQ(bInvite.status, 201);

  struct Case {
    const char* what;
    std::string method, path;
    json body;
    int status;
  };
  const std::vector<Case> cases = {
      {"change a foreign role", "PATCH", "/api/members/" + bertId, {{"role", "guest"}}, 404},
      {"remove a foreign member", "DELETE", "/api/members/" + bertId, nullptr, 404},
      {"start code for a foreign member", "POST", "/api/members/" + bertId + "/start-code",
       json::object(), 404},
      {"foreign avatar", "GET", "/api/members/" + bertId + "/avatar", nullptr, 404},
      {"revoke a foreign invitation", "DELETE",
       "/api/invites/" + bInvite.body["id"].get<std::string>(), nullptr, 404},
      {"switch into a foreign company",
       "POST",
       "/api/auth/switch",
       {{"tenantId", b["tenant"]["id"]}},
       404},
      {"foreign stand-in", "PUT", "/api/people/me/settings", {{"standInId", bertId}}, 422},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call(c.method, c.path, c.body, ta).status, c.status);
  }
  // The first tenant sees only its owner, with no invitations and no avatars.
  EXPECT_EQ(call("GET", "/api/members", nullptr, ta).body["items"].size(), 1u);
  EXPECT_EQ(call("GET", "/api/invites", nullptr, ta).body["items"].size(), 0u);
  EXPECT_EQ(call("GET", "/api/team/avatars", nullptr, ta).body["items"].size(), 0u);
  EXPECT_EQ(call("GET", "/api/members", nullptr, tb).body["items"][0]["role"], "owner")
      << "nothing changed in the other company";
}

TEST_P(AccountsHttp, OwnSettingsAcceptOnlyNonGuestColleaguesAsStandIn) {
  std::string token = ownerSession("anna@example.de")["token"];
  auto member = call("POST", "/api/members", {{"name", "Mia Mit"}, {"role", "member"}}, token);
  auto guest = call("POST", "/api/members", {{"name", "Gert Gast"}, {"role", "guest"}}, token);
  auto me = call("GET", "/api/auth/me", nullptr, token).body["user"]["id"];
  struct Case {
    const char* what;
    json body;
    int status;
  };
  const std::vector<Case> cases = {
      {"oneself", {{"standInId", me}}, 422},
      {"a guest", {{"standInId", guest.body["userId"]}}, 422},
      {"unknown id", {{"standInId", "00000000-0000-4000-8000-000000000000"}}, 422},
      {"a member", {{"standInId", member.body["userId"]}, {"digestMail", true}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("PUT", "/api/people/me/settings", c.body, token).status, c.status);
  }
  auto settings = call("GET", "/api/people/me/settings", nullptr, token).body;
  // The settings hold exactly the two fields from the successful call; the refused calls changed
  // nothing.
  EXPECT_EQ(settings, json({{"digestMail", true}, {"standInId", member.body["userId"]}}));
  // PUT is a partial update: null clears standInId, while digestMail, not sent, keeps its value.
  auto cleared = call("PUT", "/api/people/me/settings", {{"standInId", nullptr}}, token);
  EXPECT_EQ(cleared.body["standInId"], nullptr);
  EXPECT_EQ(cleared.body["digestMail"], true) << "fields not sent stay";
}

TEST_P(AccountsHttp, AvatarsAreCheckedByTheirBytesAndServedSafely) {
  std::string token = ownerSession("anna@example.de")["token"];
  struct Case {
    const char* what;
    std::string dataUrl;
    int status;
  };
  // A URL that is not a data address gives 415. 800 KiB of base64 text gives 413.
  const std::vector<Case> cases = {
      {"gif", kGif, 415},
      {"html declared as png", kHtmlAsPng, 415},
      {"not a data address", "https://example.de/a.png", 415},
      {"too large", "data:image/jpeg;base64," + std::string(800 * 1024, 'A'), 413},
      {"jpeg declared as png", kJpegDeclaredPng, 200},
      {"png", kPng, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("PUT", "/api/profile/avatar", {{"dataUrl", c.dataUrl}}, token).status, c.status);
  }
  // The last successful upload was the PNG. It is served with its own type, nosniff and an inline
  // disposition.
  auto image = call("GET", "/api/profile/avatar", nullptr, token);
  ASSERT_EQ(image.status, 200);
  EXPECT_EQ(image.headers["content-type"], "image/png");
  EXPECT_EQ(image.headers["x-content-type-options"], "nosniff");
  EXPECT_NE(image.headers["content-disposition"].find("inline; filename="), std::string::npos);
  auto team = call("GET", "/api/team/avatars", nullptr, token).body["items"];
  ASSERT_EQ(team.size(), 1u);
  // The team list returns the avatar as the same data URL that was uploaded.
  EXPECT_EQ(team[0]["dataUrl"], kPng);
  EXPECT_EQ(call("DELETE", "/api/profile/avatar", nullptr, token).status, 204);
  EXPECT_EQ(call("GET", "/api/profile/avatar", nullptr, token).status, 404);
}

TEST_P(AccountsHttp, ProfileReadsAndWritesItsHints) {
  std::string token = ownerSession("anna@example.de")["token"];
  auto put = call("PUT", "/api/profile", {{"salutation", "sie"}, {"startView", "ablage"}}, token);
  ASSERT_EQ(put.status, 200);
  auto profile = call("GET", "/api/profile", nullptr, token).body;
  EXPECT_EQ(profile["hints"]["salutation"], "sie");
  EXPECT_EQ(profile["hints"]["startView"], "ablage");
  // An unknown startView gives 422.
  EXPECT_EQ(call("PUT", "/api/profile", {{"startView", "nirgendwo"}}, token).status, 422);

  auto appearance = call("GET", "/api/profile/appearance", nullptr, token);
  if (appearance.status == 404) return;  // built without the appearance rules
  // updatedAt stays null until the first save.
  EXPECT_EQ(appearance.body["updatedAt"], nullptr);
  auto saved =
      call("PUT", "/api/profile/appearance", {{"theme", "dark"}, {"textScale", 999}}, token);
  ASSERT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body["prefs"]["theme"], "dark");
  // The out-of-range textScale comes back changed rather than refused.
  EXPECT_NE(saved.body["prefs"]["textScale"], 999) << "normalised by the shared rules";
  auto again = call("GET", "/api/profile/appearance", nullptr, token);
  EXPECT_EQ(again.body["prefs"], saved.body["prefs"]);
  EXPECT_TRUE(again.body["updatedAt"].is_string());
}

TEST_P(AccountsHttp, RateLimitsStopGuessingAndFlooding) {
  ASSERT_EQ(signup("anna@example.de").status, 201);
  int lastStatus = 0;
  // The eleventh wrong password gets 429, and so does the right one after it. Moving the clock 16
  // minutes past kT0 passes the 15-minute window.
  for (int i = 0; i < 11; ++i) lastStatus = login("anna@example.de", "falsch-falsch").status;
  EXPECT_EQ(lastStatus, 429) << "the eleventh wrong password in 15 minutes";
  EXPECT_EQ(login("anna@example.de").status, 429) << "even the right one waits";
  pinClock(kT0 + 16 * 60'000);
  EXPECT_EQ(login("anna@example.de").status, 200);

  // Together with the sign-up at the top of the test, five sign-ups pass, and the sixth gets 429.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(
        signup("user" + std::to_string(i) + "@example.de", "Firma " + std::to_string(i)).status,
        201);
  }
  auto flood = signup("user9@example.de", "Firma 9");
  EXPECT_EQ(flood.status, 429);
  EXPECT_FALSE(flood.errorMessage().empty());
}

TEST_P(AccountsHttp, AccountsSurviveARestart) {
  ASSERT_EQ(signup("anna@example.de").status, 201);
  server_->restart();
  // After the restart the clock is set back to kT0 before logging in.
  pinClock(kT0);
  EXPECT_EQ(login("anna@example.de").status, 200);
}

// Every sign-up first looks for a slug no committed space holds. On PostgreSQL their
// transactions overlap: each is held after that look until all have chosen the same slug, so all
// but one meet the taken slug on insert and must move on to a free number. On SQLite writers take
// turns, and each finds the slugs of the ones before it.
TEST_P(AccountsHttp, CompaniesSignedUpAtOnceWithOneNameGetTheirOwnSlugs) {
  constexpr int kCompanies = 4;
  const bool overlapping = GetParam() == Backend::Postgres;
  std::mutex mutex;
  std::condition_variable chosen;
  int choseFirstSlug = 0;
  auto env = identity::envFor(server_->context());
  // The hook fires for every slug a sign-up chooses, but only "gleich-gmbh" counts. The counter is
  // guarded by the mutex, and notify_all wakes any waiter on each increment. On PostgreSQL each
  // call waits, for at most 20 s, until all four have chosen it.
  env->slugChosen = [&](const std::string& slug) {
    if (slug != "gleich-gmbh") return;
    std::unique_lock lock(mutex);
    ++choseFirstSlug;
    chosen.notify_all();
    if (overlapping) {
      chosen.wait_for(lock, std::chrono::seconds(20), [&] { return choseFirstSlug == kCompanies; });
    }
  };
  // Each thread writes only its own slot, and the slots are read only after join.
  std::vector<ClientResponse> answers(kCompanies);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCompanies; ++i) {
    threads.emplace_back([&, i] {
      HttpClient client(server_->port());
      answers[i] =
          client.postJson("/api/auth/signup", {{"kind", "company"},
                                               {"company", "Gleich GmbH"},
                                               {"name", "Person " + std::to_string(i)},
                                               {"email", "p" + std::to_string(i) + "@example.de"},
                                               {"password", kPassword},
                                               {"acceptTerms", true},
                                               {"website", ""},
                                               {"startedAt", now_ - 20000}});
    });
  }
  for (auto& t : threads) t.join();
  // The hook captures locals of this test, so it is removed before they go out of scope.
  env->slugChosen = nullptr;
  // On SQLite only the first writer sees the bare slug as free; the others find it taken and never
  // choose it, so the count is 1.
  EXPECT_EQ(choseFirstSlug, overlapping ? kCompanies : 1) << "sign-ups that chose the same slug";
  std::set<std::string> slugs;
  for (int i = 0; i < kCompanies; ++i) {
    ASSERT_EQ(answers[i].status, 201) << answers[i].body;
    auto session = login("p" + std::to_string(i) + "@example.de");
    slugs.insert(session.body["tenant"]["slug"].get<std::string>());
  }
  // Numbering starts at 2 for the second sign-up with the same name.
  EXPECT_EQ(slugs, (std::set<std::string>{"gleich-gmbh", "gleich-gmbh-2", "gleich-gmbh-3",
                                          "gleich-gmbh-4"}));
}

// Runs each test once per backend, with backendName naming each run.
INSTANTIATE_TEST_SUITE_P(Backends, AccountsHttp,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace quandel::testing
