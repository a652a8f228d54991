// Log lines built without a JSON tree must still be valid JSON, whatever bytes a path holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/log.hpp"

namespace quandel::testing {
namespace {

TEST(LogLine, TextOfAnyBytesBecomesTheSameJsonString) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected;  // what a JSON reader gets back
  };
  // Expected outputs hold one copy of this sequence per rejected input byte, so the cut-off
  // "a\xE2\x82" keeps "a" plus two copies.
  const std::string replacement = "\xEF\xBF\xBD";
  // The NUL case gives length 12 explicitly, since building from a C string would stop at the
  // embedded zero.
  const Case cases[] = {
      {"plain", "/api/auth/me", "/api/auth/me"},
      {"quote and backslash", R"(/a"b\c)", R"(/a"b\c)"},
      {"control characters", std::string("a\nb\rc\td\0e\x1f\x7f", 12),
       std::string("a\nb\rc\td\0e\x1f\x7f", 12)},
      {"umlaut, euro sign, emoji", "/Gr\xC3\xBC\xC3\x9F\x65/\xE2\x82\xAC/\xF0\x9F\x98\x80",
       "/Gr\xC3\xBC\xC3\x9F\x65/\xE2\x82\xAC/\xF0\x9F\x98\x80"},
      {"lone continuation byte", "a\x80z", "a" + replacement + "z"},
      {"cut-off sequence at the end", "a\xE2\x82", "a" + replacement + replacement},
      {"overlong slash", "\xC0\xAF", replacement + replacement},
      {"surrogate half", "\xED\xA0\x80", replacement + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       replacement + replacement + replacement + replacement},
  };
  for (const auto& c : cases) {
    // A fresh buffer per case keeps one case's output out of the next parse.
    std::string out;
    util::appendJsonString(out, c.input);
    // With exceptions off, invalid JSON parses to a discarded value, which fails the string check
    // below instead of throwing.
    auto parsed = nlohmann::json::parse(out, nullptr, false);
    // ASSERT stops at the first unparseable output and prints its raw text.
    ASSERT_TRUE(parsed.is_string()) << c.what << ": " << out;
    EXPECT_EQ(parsed.get<std::string>(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quandel::testing
