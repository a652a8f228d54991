// Request targets, route matching, multipart bodies and event formatting: the parsing every
// request goes through.
#include <gtest/gtest.h>

#include "http/event_stream.hpp"
#include "http/multipart.hpp"
#include "http/router.hpp"
#include "http/url.hpp"

namespace quandel::http {
namespace {

// Escapes and + are decoded only after the query is split, so y%26z stays one value, "y&z".
// Repeated keys keep their order, a key without = reads as empty, and rawPath keeps the path as it
// was sent.
TEST(Target, DecodesPathAndKeepsRepeatedQueryKeys) {
  auto t = url::parseTarget("/api/documents/a%20b?tag=x&tag=y%26z&q=M%C3%BCller+GmbH&flag&=v");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rawPath, "/api/documents/a%20b");
  EXPECT_EQ(t->path, "/api/documents/a b");
  auto [from, to] = t->query.equal_range("tag");
  ASSERT_EQ(std::distance(from, to), 2);
  EXPECT_EQ(from->second, "x");
  EXPECT_EQ(std::next(from)->second, "y&z");
  EXPECT_EQ(t->query.find("q")->second, "Müller GmbH");
  EXPECT_EQ(t->query.find("flag")->second, "");
}

// Refused targets: an empty one, one without a leading slash, an absolute URL, truncated or
// non-hex escapes, and escapes that decode to a zero byte, in the path and in the query alike.
TEST(Target, RefusesWhatNoPathMayHold) {
  for (const char* bad : {"", "api/health", "http://evil/x", "/a%2", "/a%zz", "/a%00b",
                          "/x?q=%0", "/x?q=%00"}) {
    EXPECT_FALSE(url::parseTarget(bad)) << bad;
  }
}

TEST(Router, MatchesMostSpecificRouteAndReportsAllowedMethods) {
  Router router;
  // Each handler answers its own name, though the test only compares the matched pattern.
  auto tag = [](std::string name) {
    return [name](Request&) { return Response::json(200, name); };
  };
  router.add("GET", "/api/spaces/:id", tag("space"));
  router.add("POST", "/api/spaces/personal", tag("personal"));
  router.add("GET", "/api/spaces/:id/members/:member", tag("member"));
  router.add("DELETE", "/api/spaces/:id", tag("delete"));

  struct Case {
    const char* method;
    const char* path;
    const char* pattern;  // nullptr: no route
    std::map<std::string, std::string> params;
    std::vector<std::string> allowed;
  };
  // HEAD falls back to the GET route. A literal segment wins only for its own method, so GET
  // /api/spaces/personal still matches :id. %2F decodes after splitting, so id becomes a/b, and a
  // trailing slash is ignored. A known path with the wrong method reports the methods it has; an
  // unknown path reports none.
  const Case cases[] = {
      {"GET", "/api/spaces/abc", "/api/spaces/:id", {{"id", "abc"}}, {}},
      {"HEAD", "/api/spaces/abc", "/api/spaces/:id", {{"id", "abc"}}, {}},
      {"POST", "/api/spaces/personal", "/api/spaces/personal", {}, {}},
      {"GET", "/api/spaces/personal", "/api/spaces/:id", {{"id", "personal"}}, {}},
      {"GET", "/api/spaces/a%2Fb/members/m%20n", "/api/spaces/:id/members/:member",
       {{"id", "a/b"}, {"member", "m n"}}, {}},
      {"GET", "/api/spaces/abc/", "/api/spaces/:id", {{"id", "abc"}}, {}},
      {"PUT", "/api/spaces/abc", nullptr, {}, {"GET", "DELETE"}},
      {"GET", "/api/spaces", nullptr, {}, {}},
      {"GET", "/api/spaces/a/b", nullptr, {}, {}},
  };
  for (const auto& c : cases) {
    auto m = router.match(c.method, c.path);
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    if (c.pattern) {
      ASSERT_NE(m.route, nullptr);
      EXPECT_EQ(m.route->pattern, c.pattern);
      EXPECT_EQ(m.params, c.params);
    } else {
      EXPECT_EQ(m.route, nullptr);
      // Both lists are sorted, so the test does not depend on the order in which the router
      // reports methods.
      auto allowed = m.allowed;
      std::sort(allowed.begin(), allowed.end());
      auto expected = c.allowed;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(allowed, expected);
    }
  }
  // The same shape with another parameter name collides with GET /api/spaces/:id and must throw.
  EXPECT_THROW(router.add("GET", "/api/spaces/:other", tag("dup")), std::invalid_argument);
}

struct CollectedPart {
  PartHeaders headers;
  std::string data;
  bool ended = false;
};

// Records what the parser reports. A headers call opens a part, data appends to the last part and
// the end call marks it finished, so data and end rely on a headers call coming first. Every
// callback returns true.
struct Collector {
  std::vector<CollectedPart> parts;
  // The callbacks capture this, so a Collector must not be copied or moved once it is constructed.
  MultipartParser parser;
  explicit Collector(std::string boundary)
      : parser(std::move(boundary),
               {[this](const PartHeaders& h) {
                  parts.push_back({h, {}, false});
                  return true;
                },
                [this](std::string_view d) {
                  parts.back().data.append(d);
                  return true;
                },
                [this] {
                  parts.back().ended = true;
                  return true;
                }}) {}
};

const std::string kBoundary = "----QuandelBoundary7MA4YWxk";
// Holds a line that looks like a boundary but is not, CRLF pairs, and 300 bytes cycling through
// all 256 values, to prove that part data passes through untouched.
std::string sampleFile() {
  std::string file = "%PDF-1.4\r\n--not-a-boundary\r\n\r\n";
  for (int i = 0; i < 300; ++i) file += static_cast<char>(i % 256);
  return file;
}
// Three parts between a preamble and an epilogue that must both be ignored: a text field, a file
// whose filename has escaped quotes, and a file named through filename* that has an empty body.
std::string sampleBody() {
  const std::string file = sampleFile();
  return "preamble to ignore\r\n--" + kBoundary +
         "\r\n"
         "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
         "Rechnung März\r\n--" +
         kBoundary +
         "\r\n"
         "Content-Disposition: form-data; name=\"files\"; filename=\"a \\\"b\\\".pdf\"\r\n"
         "Content-Type: application/pdf\r\n\r\n" +
         file + "\r\n--" + kBoundary +
         "\r\n"
         "Content-Disposition: form-data; name=\"files\"; filename*=UTF-8''%C3%BC.txt\r\n\r\n"
         "\r\n--" +
         kBoundary + "--\r\nepilogue";
}

// Chunks of 1, 2 and 7 bytes split boundaries and headers at every position; the last size feeds
// the body whole.
TEST(Multipart, SameResultWhateverTheChunkSize) {
  const std::string body = sampleBody();
  for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(64),
                            body.size()}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    Collector c(kBoundary);
    for (std::size_t i = 0; i < body.size(); i += chunk) {
      // Prints the parser's error when feed refuses a chunk.
      ASSERT_TRUE(c.parser.feed(std::string_view(body).substr(i, chunk))) << c.parser.error();
    }
    ASSERT_TRUE(c.parser.done());
    ASSERT_EQ(c.parts.size(), 3u);
    EXPECT_EQ(c.parts[0].headers.name, "title");
    EXPECT_FALSE(c.parts[0].headers.fileName);
    EXPECT_EQ(c.parts[0].data, "Rechnung März");
    EXPECT_EQ(c.parts[1].headers.fileName.value_or(""), "a \"b\".pdf");
    EXPECT_EQ(c.parts[1].headers.contentType, "application/pdf");
    EXPECT_EQ(c.parts[1].data, sampleFile());
    EXPECT_EQ(c.parts[2].headers.fileName.value_or(""), "ü.txt");
    EXPECT_EQ(c.parts[2].data, "");
    for (const auto& p : c.parts) EXPECT_TRUE(p.ended);
  }
}

// failsWhileFeeding tells whether feed must return false or the parser must simply stay
// unfinished; done() must be false in both cases.
TEST(Multipart, RefusesMalformedBodies) {
  const std::string b = "--" + kBoundary;
  struct Case {
    const char* why;
    std::string body;
    bool failsWhileFeeding;  // false: the body simply never completes
  };
  const Case cases[] = {
      {"no field name", b + "\r\nContent-Disposition: form-data\r\n\r\nx\r\n" + b + "--", true},
      {"not form-data", b + "\r\nContent-Disposition: inline; name=a\r\n\r\nx\r\n" + b + "--",
       true},
      {"header without colon", b + "\r\nbroken header\r\n\r\nx\r\n" + b + "--", true},
      {"boundary glued to text", b + "garbage\r\n", true},
      {"oversized headers",
       b + "\r\nX-Fill: " + std::string(MultipartParser::kMaxHeaderBytes + 10, 'a'), true},
      {"truncated", b + "\r\nContent-Disposition: form-data; name=a\r\n\r\nabc", false},
      {"no boundary at all", "just text", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Collector col(kBoundary);
    bool ok = col.parser.feed(c.body);
    EXPECT_EQ(ok, !c.failsWhileFeeding);
    EXPECT_FALSE(col.parser.done());
  }
}

// Only multipart/form-data yields a boundary. The type is matched without regard to case, other
// parameters may come first, and a quoted value is unquoted, spaces and semicolons kept.
TEST(Multipart, BoundaryComesOnlyFromFormDataTypes) {
  EXPECT_EQ(MultipartParser::boundaryOf("multipart/form-data; boundary=abc").value_or(""), "abc");
  EXPECT_EQ(MultipartParser::boundaryOf("Multipart/Form-Data; charset=x; boundary=\"a b;c\"")
                .value_or(""),
            "a b;c");
  EXPECT_FALSE(MultipartParser::boundaryOf("multipart/mixed; boundary=abc"));
  EXPECT_FALSE(MultipartParser::boundaryOf("multipart/form-data"));
  EXPECT_FALSE(MultipartParser::boundaryOf("application/json"));
}

// Keys in data come out sorted, the type and id are added as fields, and the newline in text is
// escaped so that data stays on one line.
TEST(EventFormat, OneLineJsonWithTypeAndId) {
  auto text = EventStream::format("progress", {{"a", 1}, {"text", "zwei\nZeilen"}}, "7");
  EXPECT_EQ(text,
            "event: progress\n"
            "data: {\"a\":1,\"id\":\"7\",\"text\":\"zwei\\nZeilen\",\"type\":\"progress\"}\n"
            "id: 7\n\n");
  // A given type wins; names cannot break out of their line.
  auto other = EventStream::format("a\nb", {{"type", "delta"}}, "");
  // data keeps its own type, delta, while the event line uses the given name with its newline
  // turned into a space. An empty id leaves out both the id field and the id line.
  EXPECT_EQ(other, "event: a b\ndata: {\"type\":\"delta\"}\n\n");
}

}  // namespace
}  // namespace quandel::http
