// Runs every case table of the core natively, so a plain ctest run covers them too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "case_compare.hpp"

namespace {

TEST(CaseTables, EveryCasePasses) {
  std::size_t cases = 0;
  // Only .jsonl files in QUANDEL_CASES_DIR are read; any other file in the directory is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(QUANDEL_CASES_DIR)) {
    if (entry.path().extension() != ".jsonl") continue;
    std::ifstream in(entry.path());
    std::string line;
    // Blank lines still advance the number, so a failure names the file's real line.
    for (int number = 1; std::getline(in, line); ++number) {
      // Lines holding only spaces, tabs or a carriage return (left by CRLF files) are not cases.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      ++cases;
      auto failure = quandel::cases::runCaseLine(line);
      EXPECT_FALSE(failure.has_value())
          << entry.path().filename().string() << ":" << number << ": " << failure.value_or("");
    }
  }
  // At least one case must have run, so an empty case directory cannot pass silently.
  EXPECT_GT(cases, 0u);
}

TEST(CaseTables, ComparisonTreatsNumbersAsNumbersAndObjectsAsUnordered) {
  using nlohmann::json;
  using quandel::cases::sameJson;
  EXPECT_TRUE(sameJson(json::parse("2"), json::parse("2.0")));
  // Key order in objects does not matter, but array order does.
  EXPECT_TRUE(sameJson(json::parse(R"({"a":1,"b":[true,null]})"), json::parse(R"({"b":[true,null],"a":1})")));
  EXPECT_FALSE(sameJson(json::parse(R"({"a":1})"), json::parse(R"({"a":1,"b":2})")));
  EXPECT_FALSE(sameJson(json::parse("1"), json::parse("\"1\"")));
  EXPECT_FALSE(sameJson(json::parse("[1,2]"), json::parse("[2,1]")));
  // These are two different doubles, so they must not compare equal.
  EXPECT_FALSE(sameJson(json::parse("0.1"), json::parse("0.10000000000000002")));
}

}  // namespace
