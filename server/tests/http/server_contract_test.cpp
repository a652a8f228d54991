// The HTTP contract of the foundation, over real HTTP against a running server: statuses and
// error bodies, body limits, keep-alive, uploads, CORS, the web app files and event streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/german_text.hpp"
#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace quandel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Creates missing parent folders first, so nested paths like icons/ or assets/ need no setup of
// their own. Writing in binary mode keeps NUL bytes and CR LF exactly as given.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Routes that exercise each kind of handler.
void addTestRoutes(app::App& app) {
  // Each route below stands for one kind of handler: a JSON body, a raw body, no content, broken
  // headers, a throw, a multipart upload and an event stream.
  auto& r = app.router();
  // Echoes the parsed body and the query as an array of key/value pairs, so repeated keys and
  // their order are visible to QueryValuesKeepRepeatedKeys.
  r.add("POST", "/api/test/echo", [](http::Request& req) {
    json query = json::array();
    for (const auto& [k, v] : req.query) query.push_back({k, v});
    return http::Response::json(200, {{"body", req.body}, {"query", query}});
  });
  // With BodyMode::Raw the body is passed on unparsed, and the answer only reports its byte count.
  r.add("POST", "/api/test/raw",
        [](http::Request& req) {
          return http::Response::json(200, {{"size", req.body.size()}});
        },
        {.body = http::BodyMode::Raw});
  r.add("DELETE", "/api/test/item/:id", [](http::Request&) { return http::Response::noContent(); });
  // A handler that gets its headers wrong: a value with a line break, its own framing headers.
  r.add("GET", "/api/test/headers", [](http::Request& req) {
    // X-Note comes straight from the query and may hold CR LF. Content-Length and Connection are
    // framing headers the server must not take from the handler, as
    // HandlerHeadersNeverSplitOrReframeTheAnswer checks.
    http::Response res;
    res.headers = {{"X-Note", req.queryValue("note").value_or("")},
                   {"Content-Length", "999"},
                   {"Connection", "close"}};
    res.body = "ok";
    return res;
  });
  r.add("GET", "/api/test/boom", [](http::Request&) -> http::Response {
    // The message is full of internal detail. StatusRulesAndErrorBodies expects a generic 500
    // answer in which none of this text appears.
    throw std::runtime_error("SELECT secret FROM users WHERE path='/etc/shadow'");
  });
  // Reads each stored file back from its path and hashes it with a running sum times 31 plus each
  // unsigned byte, wrapping at 32 bits. The upload test computes the same sum over the bytes it
  // sent, so a match proves the bytes reached the disk unchanged.
  r.addUpload("POST", "/api/test/upload", [](http::Request&, http::Upload& upload) {
    json files = json::array();
    for (const auto& f : upload.files) {
      std::ifstream in(f.path, std::ios::binary);
      std::string content((std::istreambuf_iterator<char>(in)), {});
      std::uint32_t checksum = 0;
      for (unsigned char ch : content) checksum = checksum * 31 + ch;
      // The path is reported so the test can check afterwards that the file no longer exists once
      // the answer has arrived.
      files.push_back({{"field", f.field},
                       {"fileName", f.fileName},
                       {"contentType", f.contentType},
                       {"size", f.size},
                       {"checksum", checksum},
                       {"path", f.path}});
    }
    return http::Response::json(200,
                                {{"title", upload.field("title").value_or("")}, {"files", files}});
  });
  r.addStream("GET", "/api/test/stream",
              [&app](http::Request& req,
                     std::shared_ptr<http::EventStream> stream) -> std::optional<http::Response> {
                // Without a user value the handler returns an ordinary 401 answer and never
                // subscribes. Returning nullopt instead keeps the connection open as an event
                // stream.
                auto user = req.queryValue("user");
                if (!user)
                  return http::Response::error(401, "unauthorized", "Bitte melde Dich an.");
                // Subscribes under tenant "t1" and the given user, the keys the stream tests
                // publish to. The ready event then tells the client the subscription exists before
                // it waits for published events.
                app.hub().subscribe("t1", *user, stream);
                stream->send("ready", {{"user", *user}});
                return std::nullopt;
              });
}

// One server and one web root serve every test of the suite and are built once. State such as hub
// subscribers and the upload folder is therefore shared across tests.
class ServerContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    webRoot_ = new TempDir();
    outside_ = new TempDir();
    const auto& w = webRoot_->path();
    writeFile(w / "index.html", "<!doctype html><title>Quandel</title>");
    writeFile(w / "sw.js", "self.addEventListener('fetch',()=>{})");
    writeFile(w / "manifest.webmanifest", "{\"name\":\"Quandel\"}");
    writeFile(w / "icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    writeFile(w / "icons" / "icon-192.png", "\x89PNG\r\n");
    writeFile(w / "assets" / "index-4f3a9c.js", "export const a = 1;");
    writeFile(w / "assets" / "core-91ab.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(w / "assets" / "inter-latin.woff2", "wOF2");
    writeFile(w / "rechtliches" / "agb.html", "<h1>AGB</h1>");
    // A dot file inside the root that must never be served.
    writeFile(w / ".env", "SECRET=1");
    writeFile(outside_->path() / "secret.txt", "geheim");
    // Two symlinks inside the web root point outside it, one to a file and one to a folder.
    // ServesTheWebAppByItsRules expects a 404 for both.
    fs::create_symlink(outside_->path() / "secret.txt", w / "leak.txt");
    fs::create_symlink(outside_->path(), w / "assets" / "outside");
    server_ = new InProcessServer({{"QUANDEL_WEB_ROOT", w.string()},
                                   {"QUANDEL_SSE_HEARTBEAT_MS", "100"},
                                   {"QUANDEL_ALLOWED_ORIGINS", "https://office.example"}},
                                  addTestRoutes);
  }
  // The server is deleted first, so it stops before the folders it serves are removed.
  static void TearDownTestSuite() {
    delete server_;
    delete webRoot_;
    delete outside_;
  }
  static std::uint16_t port() { return server_->port(); }
  // The folder where the server keeps multipart files while a request is running. Tests expect it
  // to be empty once an upload has ended, whether it succeeded or failed.
  static fs::path uploadDir() { return server_->dataDir().path() / "tmp" / "uploads"; }

  // Counts folder entries without throwing. A missing or unreadable folder sets the error code,
  // ends the loop and counts as 0.
  static std::size_t filesIn(const fs::path& dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) {
      ++n;
    }
    return n;
  }

  static inline TempDir* webRoot_ = nullptr;
  static inline TempDir* outside_ = nullptr;
  static inline InProcessServer* server_ = nullptr;
};

// Each case uses a fresh connection, so one answer cannot disturb the next. Every answer must
// carry nosniff, and every error answer must have a German message free of internal details.
TEST_F(ServerContract, StatusRulesAndErrorBodies) {
  struct Case {
    const char* method;
    std::string target;
    std::string body;
    HeaderList headers;
    int status;
    const char* code;  // expected error code, nullptr for success answers
  };
  // The JSON route refuses text/plain and a body without a Content-Type (415), but takes an empty
  // untyped body, and a charset parameter is accepted. A body of 1048577 bytes, one over 1 MiB,
  // gives 413. The upload route refuses JSON, and the malformed escape %zz gives 400.
  const std::vector<Case> cases = {
      {"GET", "/api/health", "", {}, 200, nullptr},
      {"GET", "/api/unknown", "", {}, 404, "not_found"},
      {"POST",
       "/api/unknown/deeper",
       "{}",
       {{"Content-Type", "application/json"}},
       404,
       "not_found"},
      {"PUT", "/api/health", "", {}, 405, "method_not_allowed"},
      {"POST",
       "/api/test/echo",
       "hallo",
       {{"Content-Type", "text/plain"}},
       415,
       "unsupported_type"},
      {"POST", "/api/test/echo", "{}", {}, 415, "unsupported_type"},
      {"POST",
       "/api/test/echo",
       "{\"a\":1}",
       {{"Content-Type", "application/json; charset=utf-8"}},
       200,
       nullptr},
      {"POST", "/api/test/echo", "", {}, 200, nullptr},
      {"POST",
       "/api/test/echo",
       std::string((1 << 20) + 1, 'x'),
       {{"Content-Type", "application/json"}},
       413,
       "too_large"},
      {"POST",
       "/api/test/upload",
       "{}",
       {{"Content-Type", "application/json"}},
       415,
       "unsupported_type"},
      {"DELETE", "/api/test/item/42", "", {}, 204, nullptr},
      {"GET", "/api/test/boom", "", {}, 500, "internal"},
      {"GET", "/api/%zz", "", {}, 400, "bad_request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    HttpClient client(port());
    auto r = client.request(c.method, c.target, c.body, c.headers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.header("x-content-type-options").value_or(""), "nosniff");
    // A 204 answer carries neither a body nor a Content-Length header.
    if (c.status == 204) {
      EXPECT_TRUE(r.body.empty());
      EXPECT_FALSE(r.header("content-length"));
    }
    if (!c.code) continue;
    auto body = r.json();
    ASSERT_TRUE(body.is_object()) << r.body;
    EXPECT_EQ(body["error"]["code"], c.code);
    auto message = body["error"]["message"].get<std::string>();
    EXPECT_TRUE(looksGerman(message)) << message;
    for (const char* leak : {"SELECT", "/etc", "exception", "std::"}) {
      EXPECT_EQ(message.find(leak), std::string::npos) << message;
    }
  }
  // A 405 answer lists the allowed methods in Allow. The whole 500 body, not only its message,
  // must be free of the exception text.
  HttpClient client(port());
  auto r = client.request("PUT", "/api/health");
  EXPECT_NE(r.header("allow").value_or("").find("GET"), std::string::npos);
  auto error = client.request("GET", "/api/test/boom");
  EXPECT_EQ(error.body.find("SELECT"), std::string::npos);
}

TEST_F(ServerContract, HealthNeedsNoTokenAndNamesTheDatabase) {
  HttpClient client(port());
  auto r = client.get("/api/health");
  ASSERT_EQ(r.status, 200);
  auto body = r.json();
  EXPECT_EQ(body["ok"], true);
  EXPECT_TRUE(body["version"].is_string());
  // With this configuration the server reports SQLite and no AI service, so transcription is also
  // off.
  EXPECT_EQ(body["database"], "sqlite");
  EXPECT_EQ(body["ai"]["configured"], false);
  EXPECT_EQ(body["ai"]["can"]["transcribe"], false);
  EXPECT_EQ(r.header("cache-control").value_or(""), "no-store");
}

TEST_F(ServerContract, QueryValuesKeepRepeatedKeys) {
  HttpClient client(port());
  auto r = client.request("POST", "/api/test/echo?tag=a&tag=b%20c&q=x%2By", "");
  ASSERT_EQ(r.status, 200);
  // The query comes back ordered by key, with repeated keys kept in the order sent. %20 decodes to
  // a space and %2B to a literal plus.
  EXPECT_EQ(r.json()["query"], json::parse(R"([["q","x+y"],["tag","a"],["tag","b c"]])"));
}

TEST_F(ServerContract, KeepAliveServesManyRequestsOnOneConnection) {
  HttpClient client(port());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(client.get("/api/health").status, 200);
    EXPECT_EQ(client.request("GET", "/api/unknown").status, 404);
    EXPECT_EQ(client.get("/index.html").status, 200);
  }
  // Error answers whose small body was read keep the connection too.
  EXPECT_EQ(client.request("POST", "/api/test/echo", "x", {{"Content-Type", "text/plain"}}).status,
            415);
  EXPECT_EQ(client.get("/api/health").status, 200);
  // All seventeen requests above, the 415 included, went over the single connection the client
  // opened.
  EXPECT_EQ(client.connectionsOpened(), 1);

  RawConnection old(port());
  // An HTTP/1.0 request without keep-alive gets its answer, and then the server closes the
  // connection.
  old.send("GET /api/health HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(old.readToClose(3s));
  EXPECT_EQ(parseResponse(old.received())->status, 200);
}

TEST_F(ServerContract, HandlerHeadersNeverSplitOrReframeTheAnswer) {
  RawConnection c(port());
  // Three requests are pipelined in one send; the third, a health check, marks the end of what has
  // to be read.
  c.send(
      "GET /api/test/headers?note=a%0D%0ASet-Cookie:%20evil=1 HTTP/1.1\r\nHost: x\r\n\r\n"
      "HEAD /api/test/headers HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto& got = c.readUntil("\"ok\":true", 3s);
  // The CR LF decoded from %0D%0A must not start a new header line. Each of the two bytes becomes
  // a space, which gives the two spaces between "a" and "Set-Cookie".
  EXPECT_EQ(got.find("\r\nSet-Cookie"), std::string::npos) << got;
  EXPECT_NE(got.find("X-Note: a  Set-Cookie: evil=1\r\n"), std::string::npos) << got;
  // The handler's Content-Length of 999 and its Connection: close are dropped in favour of the
  // server's own framing.
  EXPECT_EQ(got.find("999"), std::string::npos) << got;
  EXPECT_EQ(got.find("Connection: close"), std::string::npos) << got;
  // The GET carries its two bytes, the HEAD the same length and no body, and the connection
  // stays usable for the third request.
  auto second = got.find("HTTP/1.1 200", 1);
  ASSERT_NE(second, std::string::npos) << got;
  EXPECT_NE(got.substr(0, second).find("Content-Length: 2\r\n\r\nok"), std::string::npos) << got;
  auto third = got.find("HTTP/1.1 200", second + 1);
  ASSERT_NE(third, std::string::npos) << got;
  // The HEAD answer reports the GET's length of 2 but ends right after the blank line, with no
  // body.
  EXPECT_TRUE(got.substr(second, third - second).ends_with("Content-Length: 2\r\n\r\n")) << got;
}

TEST_F(ServerContract, TooLargeIsRefusedBeforeReadingTheBody) {
  RawConnection c(port());
  // Only headers are sent, announcing 60000000 bytes. The server must answer 413 from
  // Content-Length alone, without waiting for body bytes that never come.
  c.send(
      "POST /api/test/upload HTTP/1.1\r\nHost: x\r\n"
      "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 60000000\r\n\r\n");
  c.readUntil("\r\n\r\n", 3s);
  ASSERT_NE(c.received().find("\r\n\r\n"), std::string::npos) << "no answer without a body";
  // rfind at position 0 works as a starts-with check.
  EXPECT_EQ(c.received().rfind("HTTP/1.1 413", 0), 0u) << c.received();
  EXPECT_NE(c.received().find("too_large"), std::string::npos);
}

TEST_F(ServerContract, TooLargeIsRefusedWhileReadingAndNothingStays) {
  // Chunked: the length is unknown until the body has passed the limit.
  RawConnection c(port());
  c.send(
      "POST /api/test/upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: multipart/form-data; boundary=b\r\n\r\n");
  std::string head =
      "--b\r\nContent-Disposition: form-data; name=\"files\"; filename=\"gross.pdf\"\r\n\r\n";
  // Frames data as one chunk: the size in hex, CR LF, the data, then CR LF. A 1 MiB chunk gets the
  // size line "100000".
  auto chunk = [](const std::string& data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
  };
  c.send(chunk(head));
  const std::string mb(1 << 20, 'a');
  bool answered = false;
  // Sends up to 60 chunks of 1 MiB and checks briefly for an answer after each one. A failed
  // trySend means the server has stopped reading, so the loop ends there.
  for (int i = 0; i < 60 && !answered; ++i) {
    if (!c.trySend(chunk(mb))) break;
    answered = c.readUntil("\r\n\r\n", 1ms).find("\r\n\r\n") != std::string::npos;
  }
  c.readUntil("\r\n\r\n", 5s);
  EXPECT_EQ(c.received().rfind("HTTP/1.1 413", 0), 0u) << c.received().substr(0, 200);
  // The error message names the limit as 50 MB.
  EXPECT_NE(c.received().find("50 MB"), std::string::npos);
  c.close();
  // Gives the server a moment after the close to remove the partial file before the folder is
  // counted.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(filesIn(uploadDir()), 0u) << "partial upload left on disk";
}

TEST_F(ServerContract, MultipartUploadStreamsFilesToDiskAndCleansUp) {
  std::string file(300000, '\0');
  // The content (i * 31) % 251 spreads over byte values that include NUL, so any byte lost or
  // altered on the way to disk would change the checksum.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 31) % 251);
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nBeleg Nr. 7\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"files\"; filename=\"scan.pdf\"\r\n"
      "Content-Type: application/pdf\r\n\r\n" +
      file + "\r\n--XyZ--\r\n";
  RawConnection c(port());
  // Expect: 100-continue makes the server send an interim 100 answer before the test sends any
  // body.
  c.send(
      "POST /api/test/upload HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
      "Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n");
  c.readUntil("100 Continue\r\n\r\n", 3s);
  ASSERT_EQ(c.received().rfind("HTTP/1.1 100 Continue", 0), 0u);
  // Sends the body in pieces of 4093 bytes, so the boundaries and the file are split at uneven
  // points.
  for (std::size_t i = 0; i < body.size(); i += 4093) c.send(body.substr(i, 4093));
  c.readUntil("}", 5s);
  // Skips the interim 100 answer, up to its blank line, before parsing the final response.
  auto r = parseResponse(c.received().substr(c.received().find("\r\n\r\n") + 4));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  auto answer = r->json();
  EXPECT_EQ(answer["title"], "Beleg Nr. 7");
  ASSERT_EQ(answer["files"].size(), 1u);
  EXPECT_EQ(answer["files"][0]["fileName"], "scan.pdf");
  EXPECT_EQ(answer["files"][0]["contentType"], "application/pdf");
  EXPECT_EQ(answer["files"][0]["size"], file.size());
  std::uint32_t checksum = 0;
  for (unsigned char ch : file) checksum = checksum * 31 + ch;
  EXPECT_EQ(answer["files"][0]["checksum"], checksum);
  // The stored file is already gone by the time the answer is read.
  EXPECT_FALSE(fs::exists(answer["files"][0]["path"].get<std::string>()));

  HttpClient client(port());
  // A multipart body without a proper part header gives a 400 with a German message.
  auto broken = client.request("POST", "/api/test/upload", "--XyZ\r\nbroken\r\n",
                               {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
  EXPECT_EQ(broken.status, 400);
  EXPECT_TRUE(looksGerman(broken.json()["error"]["message"].get<std::string>()));
}

TEST_F(ServerContract, ShareTargetPostRedirectsAndStoresNothing) {
  HttpClient client(port());
  std::string body =
      "--s\r\nContent-Disposition: form-data; name=\"files\"; filename=\"a.pdf\"\r\n\r\n%PDF\r\n"
      "--s--\r\n";
  auto r = client.request("POST", "/erfassen", body,
                          {{"Content-Type", "multipart/form-data; boundary=s"}});
  // Posting files to /erfassen answers 303 back to the same address and leaves no upload file on
  // disk. A GET there then serves the app page as HTML.
  EXPECT_EQ(r.status, 303);
  EXPECT_EQ(r.header("location").value_or(""), "/erfassen");
  EXPECT_EQ(filesIn(uploadDir()), 0u);
  EXPECT_EQ(client.get("/erfassen").header("content-type").value_or(""),
            "text/html; charset=utf-8");
}

TEST_F(ServerContract, CorsAllowsOnlyListedOrigins) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  // Refused origins include the literal "null" and a name that only starts with an allowed origin.
  const Case cases[] = {{"app://main", true},
                        {"https://office.example", true},
                        {"https://evil.example", false},
                        {"null", false},
                        {"https://office.example.evil", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    HttpClient client(port());
    auto pre = client.request("OPTIONS", "/api/test/echo", "",
                              {{"Origin", c.origin},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "authorization,content-type"}});
    auto simple = client.get("/api/health", {{"Origin", c.origin}});
    EXPECT_EQ(simple.status, 200);
    if (c.allowed) {
      EXPECT_EQ(pre.status, 204);
      EXPECT_EQ(pre.header("access-control-allow-origin").value_or(""), c.origin);
      auto headers = pre.header("access-control-allow-headers").value_or("");
      for (const char* h : {"Authorization", "Content-Type", "Accept"}) {
        EXPECT_NE(headers.find(h), std::string::npos) << h;
      }
      auto methods = pre.header("access-control-allow-methods").value_or("");
      for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        EXPECT_NE(methods.find(m), std::string::npos) << m;
      }
      EXPECT_EQ(simple.header("access-control-allow-origin").value_or(""), c.origin);
    } else {
      // A refused preflight gets a 403 without any allow-origin header. The simple GET still
      // succeeds, just without CORS headers.
      EXPECT_EQ(pre.status, 403);
      EXPECT_FALSE(pre.header("access-control-allow-origin"));
      EXPECT_FALSE(simple.header("access-control-allow-origin"));
    }
    // Every answer to a request with an Origin, allowed or not, must name Origin in Vary.
    EXPECT_NE(simple.header("vary").value_or("").find("Origin"), std::string::npos);
  }
}

TEST_F(ServerContract, ServesTheWebAppByItsRules) {
  struct Case {
    std::string target;
    int status;
    std::string contentType;  // prefix; empty: not checked
    std::string cacheControl;
    std::string bodyStart;
  };
  const std::string immutable = "public, max-age=31536000, immutable";
  // Unknown app paths such as /ablage/ordner/7 fall back to index.html, and /rechtliches/agb maps
  // to agb.html. Hashed files under assets are cached as immutable; the others must revalidate.
  // Missing files, symlinks leading outside, traversal with plain or percent-encoded dots, and dot
  // files all give a JSON 404.
  const std::vector<Case> cases = {
      {"/", 200, "text/html", "no-cache", "<!doctype"},
      {"/index.html", 200, "text/html", "no-cache", "<!doctype"},
      {"/ablage/ordner/7", 200, "text/html", "no-cache", "<!doctype"},
      {"/s/abc?x=1", 200, "text/html", "no-cache", "<!doctype"},
      {"/sw.js", 200, "text/javascript", "no-cache", "self."},
      {"/manifest.webmanifest", 200, "application/manifest+json", "no-cache", "{"},
      {"/icon.svg", 200, "image/svg+xml", "no-cache", "<svg"},
      {"/icons/icon-192.png", 200, "image/png", "", "\x89PNG"},
      {"/assets/index-4f3a9c.js", 200, "text/javascript", immutable, "export"},
      {"/assets/core-91ab.wasm", 200, "application/wasm", immutable, std::string("\0asm", 4)},
      {"/assets/inter-latin.woff2", 200, "font/woff2", immutable, "wOF2"},
      {"/rechtliches/agb", 200, "text/html", "no-cache", "<h1>AGB"},
      {"/rechtliches/avv", 404, "application/json", "", "{"},
      {"/assets/missing-123.js", 404, "application/json", "", "{"},
      {"/missing.png", 404, "application/json", "", "{"},
      {"/leak.txt", 404, "application/json", "", "{"},
      {"/assets/outside/secret.txt", 404, "application/json", "", "{"},
      {"/assets/../../etc/passwd.txt", 404, "application/json", "", "{"},
      {"/assets/%2e%2e/%2e%2e/secret.txt", 404, "application/json", "", "{"},
      {"/assets/..%2f..%2fsecret.txt", 404, "application/json", "", "{"},
      {"/.env", 404, "application/json", "", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    HttpClient client(port());
    auto r = client.get(c.target);
    EXPECT_EQ(r.status, c.status);
    // rfind at position 0 makes this a prefix check, so a charset parameter after the type still
    // matches.
    EXPECT_EQ(r.header("content-type").value_or("").rfind(c.contentType, 0), 0u)
        << r.header("content-type").value_or("");
    if (!c.cacheControl.empty()) {
      EXPECT_EQ(r.header("cache-control").value_or(""), c.cacheControl);
    }
    EXPECT_EQ(r.body.rfind(c.bodyStart, 0), 0u) << r.body.substr(0, 60);
    EXPECT_EQ(r.header("x-content-type-options").value_or(""), "nosniff");
    // No answer may contain the content of secret.txt, which lies outside the root.
    EXPECT_EQ(r.body.find("geheim"), std::string::npos);
  }
}

TEST_F(ServerContract, RevalidationAndHeadForFiles) {
  HttpClient client(port());
  auto first = client.get("/assets/index-4f3a9c.js");
  auto etag = first.header("etag");
  ASSERT_TRUE(etag);
  // Sending back the ETag gives a 304 with an empty body. HEAD then reports the same
  // Content-Length as the GET.
  auto again = client.get("/assets/index-4f3a9c.js", {{"If-None-Match", *etag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  auto head = client.request("HEAD", "/assets/index-4f3a9c.js");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("content-length").value_or(""), std::to_string(first.body.size()));
  // POST to an app page gives 405.
  EXPECT_EQ(client.request("POST", "/ablage").status, 405);
  EXPECT_EQ(client.get("/api/health").status, 200);  // the connection survived all of it
}

// Reads event blocks from a raw stream.
std::vector<std::string> blocks(const std::string& raw, const std::string& prefix) {
  // Collects each block that starts at prefix and ends before the next "\n\n". A block still
  // unterminated at the end of raw is left out. For example, "event: a\ndata: 1\n\n" with prefix
  // "event: a" yields "event: a\ndata: 1".
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = raw.find(prefix, pos)) != std::string::npos) {
    auto end = raw.find("\n\n", pos);
    if (end == std::string::npos) break;
    out.push_back(raw.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

TEST_F(ServerContract, EventStreamStaysAliveByHeartbeatsAndEndsWhenClientLeaves) {
  auto& hub = server_->app().hub();
  RawConnection c(port());
  c.send("GET /api/test/stream?user=u1 HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
  c.readUntil("event: ready", 3s);
  ASSERT_EQ(c.received().rfind("HTTP/1.1 200", 0), 0u) << c.received();
  EXPECT_NE(c.received().find("Content-Type: text/event-stream"), std::string::npos);
  EXPECT_NE(c.received().find("Cache-Control: no-cache"), std::string::npos);
  EXPECT_EQ(hub.subscriberCount(), 1u);

  // The heartbeat is 100 ms here: 2 s stand for the 45 s a client waits before giving up.
  auto start = std::chrono::steady_clock::now();
  std::size_t lastSize = c.received().size();
  auto longestSilence = 0ms;
  auto lastData = start;
  // Polls in 20 ms steps for 2 s and tracks the longest gap between arriving bytes. With a 100 ms
  // heartbeat, no gap may reach 400 ms.
  while (std::chrono::steady_clock::now() - start < 2s) {
    c.readUntil("never", 20ms);
    auto now = std::chrono::steady_clock::now();
    if (c.received().size() != lastSize) {
      lastSize = c.received().size();
      lastData = now;
    }
    longestSilence = std::max(
        longestSilence, std::chrono::duration_cast<std::chrono::milliseconds>(now - lastData));
  }
  EXPECT_LT(longestSilence, 400ms);
  std::size_t heartbeats = 0;
  for (auto at = c.received().find("\r\n:\n\n"); at != std::string::npos;
       at = c.received().find("\r\n:\n\n", at + 1)) {
    ++heartbeats;
  }
  // 2 s at 100 ms gives about 20 heartbeats; requiring 10 leaves room for timing jitter.
  EXPECT_GE(heartbeats, 10u);

  // publish returns how many streams it reached. Only the matching tenant and user count, so
  // another user in t1, or anyone in t2, gets 0.
  EXPECT_EQ(hub.publish("t1", "u1", "document", {{"documentId", "d-1"}}), 1u);
  EXPECT_EQ(hub.publish("t1", "someone-else", "document", {{"documentId", "d-2"}}), 0u);
  EXPECT_EQ(hub.publish("t2", "", "document", {{"documentId", "d-3"}}), 0u);
  c.readUntil("d-1", 3s);
  auto events = blocks(c.received(), "event: document");
  ASSERT_EQ(events.size(), 1u);
  // Takes the JSON from after "data: " up to the next newline.
  auto dataLine = events[0].substr(events[0].find("data: ") + 6);
  auto data = json::parse(dataLine.substr(0, dataLine.find('\n')));
  EXPECT_EQ(data["type"], "document");
  EXPECT_EQ(data["documentId"], "d-1");
  // Besides the published fields, the data carries the event type and a string id.
  EXPECT_TRUE(data["id"].is_string());

  c.close();
  // The subscriber is not dropped at the very moment the socket closes, so the test polls for up
  // to 3 s.
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (hub.subscriberCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(hub.subscriberCount(), 0u);
  EXPECT_EQ(hub.publish("t1", "u1", "document", {}), 0u);
}

TEST_F(ServerContract, StreamHandlerMayRefuseWithAnOrdinaryAnswer) {
  HttpClient client(port());
  auto r = client.get("/api/test/stream");
  // The refusal is an ordinary JSON error answer, and no subscriber is left behind.
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.json()["error"]["code"], "unauthorized");
  EXPECT_EQ(server_->app().hub().subscriberCount(), 0u);
}

TEST_F(ServerContract, ManyStreamsAtOnceNeedNoThreadEach) {
  std::vector<std::unique_ptr<RawConnection>> streams;
  // Opens 200 streams at once. Publishing must reach all 200, and a plain request must still be
  // answered while they are all open.
  for (int i = 0; i < 200; ++i) {
    streams.push_back(std::make_unique<RawConnection>(port()));
    streams.back()->send("GET /api/test/stream?user=many HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  for (auto& s : streams) s->readUntil("event: ready", 5s);
  EXPECT_EQ(server_->app().hub().publish("t1", "many", "ping", {}), 200u);
  for (auto& s : streams)
    EXPECT_NE(s->readUntil("event: ping", 5s).find("event: ping"), std::string::npos);
  // Ordinary requests still get through meanwhile.
  HttpClient client(port());
  EXPECT_EQ(client.get("/api/health").status, 200);
  // Closing the connections here ends their subscriptions on the shared server before later tests
  // count subscribers.
  streams.clear();
}

}  // namespace
}  // namespace quandel::testing
