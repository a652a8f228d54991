// Evaluation paths must agree: one record at a time, the JSON batch, the text batch and the
// stored batch answer the same indices for the same query and records.
#include "filing/query_eval.hpp"
#include "filing/record_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filing/doc_record.hpp"
#include "filing/filing_rules.hpp"
#include "filing/smart_query.hpp"

namespace quandel::core::filing {
namespace {

using nlohmann::json;

// A fixed date, passed to every path alike, keeps queries that count days (dueWithinDays) giving
// the same answer on every run; here it is the first possible due date in the sample.
constexpr const char* kToday = "2026-03-10";

// A varied batch: every few records differ in kind, status, tags, sender, amount, date,
// deadlines and facts, including records with missing or malformed fields.
json sampleRecords() {
  // The tables hold 6, 4 and 4 entries and are indexed by i % 6 and i % 4, so the 160 records
  // cycle through them; for example i = 7 gives "mahnung" and "voided".
  const char* kinds[] = {"rechnung", "mahnung", "vertrag", "quittung", "brief", "unbekannt"};
  const char* statuses[] = {"filed", "needs_review", "processing", "voided"};
  const char* deadlineKinds[] = {"payment", "skonto", "cancellation", "eigene"};
  json records = json::array();
  for (int i = 0; i < 160; ++i) {
    // The day is i % 28 + 1 (1..28) and is zero-padded below 10: i = 8 gives "09", i = 9 gives
    // "10".
    json r = {{"id", "doc-" + std::to_string(i)},
              {"docType", kinds[i % 6]},
              {"status", statuses[i % 4]},
              {"title", "Beleg " + std::to_string(i) + (i % 5 == 0 ? " Dachrinne" : "")},
              {"createdAt", "2026-02-" + std::string(i % 28 < 9 ? "0" : "") +
                                std::to_string(i % 28 + 1) + "T08:00:00Z"}};
    // Every third record (i % 3 == 0) has no sender at all; of the rest, odd i get the first name
    // and even i the second.
    if (i % 3 != 0) r["sender"] = {{"name", i % 2 ? "Müller Bau GmbH" : "Stadtwerke Süd"}};
    // No amount when i % 4 == 1; otherwise a value from 0.5 to 1999.5, e.g. i = 2 gives 74.5 and i
    // = 60 gives 2220 % 2000 + 0.5 = 220.5.
    if (i % 4 != 1) r["amountGross"] = (i * 37) % 2000 + 0.5;
    // No document date when i % 5 == 2; otherwise the month cycles through 1..3, e.g. i = 4 gives
    // "2026-02-15".
    if (i % 5 != 2) r["documentDate"] = "2026-0" + std::to_string(1 + i % 3) + "-15";
    json tags = json::array();
    if (i % 2) tags.push_back("Bau");
    // Tags are written in a different case from the queries that name them ("BEZAHLT" against
    // "bezahlt", "Bau" against "bau"), so every path must treat case the same way.
    if (i % 3 == 1) tags.push_back("BEZAHLT");
    if (i % 7 == 0) tags.push_back("privat");
    r["tags"] = tags;
    if (i % 6 == 2) r["direction"] = "out";
    // The case id is upper-case here and lower-case in the caseId query.
    if (i % 10 == 3)
      r["case"] = {{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"}, {"name", "Neubau"}};
    if (i % 4 == 0) {
      // Inside this branch the index is (i / 4) % 4: i = 0, 4, 8, 12 give payment, skonto,
      // cancellation, eigene. The status is "done" only when i % 8 == 0, and the due day is 10 + i
      // % 20, so 0 to 19 days after kToday.
      r["deadlines"] = {{{"kind", deadlineKinds[i % 4 == 0 ? (i / 4) % 4 : 0]},
                         {"status", i % 8 ? "open" : "done"},
                         {"dueDate", "2026-03-" + std::to_string(10 + i % 20)}}};
    }
    // This can override the array just set: i = 4 passes i % 4 == 0 and then gets the plain string
    // instead.
    if (i % 9 == 4) r["deadlines"] = "kaputt";
    if (i % 2 == 0) {
      // Only even records have facts; total_gross is "rejected" when i % 4 == 0 and "proposed"
      // when i % 4 == 2.
      r["facts"] = {{{"key", "total_gross"},
                     {"valueType", "money"},
                     {"valueText", "1.234,50 €"},
                     {"status", i % 4 ? "proposed" : "rejected"}},
                    {{"key", "iban"},
                     {"valueType", "iban"},
                     {"valueText", "DE89 3704"},
                     {"status", "confirmed"}}};
    }
    records.push_back(r);
  }
  return records;
}

// Values come in forms that differ from the records (a lower-case case id, a decimal-comma text
// "500,5", pseudo keys such as "@paid"), so all the paths must normalise them identically.
std::vector<json> sampleQueries() {
  return {
      json::object(),
      {{"docTypes", {"rechnung", "mahnung"}}, {"direction", "in"}, {"unpaid", true}},
      {{"status", {"needs_review"}}},
      {{"tags", {"bau"}}, {"notTags", {"Privat"}}},
      {{"anyTags", {"privat", "bezahlt"}}},
      {{"partyName", "müller"}, {"minAmount", 100}, {"maxAmount", 1500}},
      {{"from", "2026-02-01"}, {"to", "2026-02-28"}},
      {{"dueWithinDays", 5}},
      {{"deadlineKinds", {"skonto"}}, {"dueWithinDays", 14}},
      {{"deadlineKinds", {"custom"}}},
      {{"caseId", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"}},
      {{"text", "dachrinne beleg"}},
      {{"fields", {{{"key", "total_gross"}, {"op", "gte"}, {"value", 1000}}}}},
      {{"fields",
        {{{"key", "iban"}, {"op", "empty"}}, {{"key", "@paid"}, {"op", "eq"}, {"value", false}}}}},
      {{"fields", {{{"key", "@amount"}, {"op", "lt"}, {"value", "500,5"}}}}},
  };
}

TEST(QueryEvaluation, AllEvaluationPathsAgree) {
  json records = sampleRecords();
  const std::string recordsText = records.dump();
  // The records are stored once as text, and the handle serves every query until it is released at
  // the end.
  int handle = storeRecords(recordsText);
  ASSERT_GT(handle, 0);
  for (const auto& query : sampleQueries()) {
    SCOPED_TRACE(query.dump());
    QueryCheck check = validateSmartQuery(query);
    ASSERT_TRUE(check.ok());
    auto compiled = compileQuery(check.query, kToday);
    ASSERT_TRUE(compiled);
    std::vector<std::size_t> oneByOne;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // The reference answer: indices of the records whose read form matches the compiled query,
      // checked one record at a time.
      if (matches(*compiled, readRecord(records[i]))) oneByOne.push_back(i);
    }
    // The index lists are compared as dumped JSON, so the order must match as well as the members.
    const std::string expected = json(oneByOne).dump();
    auto batch = filterRecords(query, records, kToday);
    ASSERT_TRUE(batch);
    EXPECT_EQ(json(*batch).dump(), expected);
    EXPECT_EQ(filterRecordsText(query.dump(), recordsText, kToday), expected);
    EXPECT_EQ(filterStoredText(handle, query.dump(), kToday), expected);
  }
  // The empty query keeps everything; the unpaid query must drop something, or the sample is
  // too uniform to tell the paths apart.
  EXPECT_EQ(json::parse(filterStoredText(handle, "{}", kToday)).size(), records.size());
  // Without this check a sample where every record matched, or none did, would let paths that
  // ignore the query agree by accident.
  EXPECT_LT(json::parse(filterStoredText(handle, R"({"unpaid":true})", kToday)).size(),
            records.size());
  EXPECT_TRUE(releaseRecords(handle));
}

TEST(QueryEvaluation, RefusesWhatItCannotAnswer) {
  int handle = storeRecords("[]");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(filterStoredText(handle, "{}", kToday), "[]");
  // An unreadable date, a list key given as a plain string and broken JSON each give the text
  // "null" rather than an array.
  EXPECT_EQ(filterStoredText(handle, R"({"dueWithinDays":3})", "morgen"), "null");
  EXPECT_EQ(filterStoredText(handle, R"({"docTypes":"rechnung"})", kToday), "null");
  EXPECT_EQ(filterStoredText(handle, "{nicht json", kToday), "null");
  EXPECT_TRUE(releaseRecords(handle));
  // A handle can be released only once, and filtering on a released handle gives "null".
  EXPECT_FALSE(releaseRecords(handle));
  EXPECT_EQ(filterStoredText(handle, "{}", kToday), "null");
  // Only a JSON array can be stored; an object is refused with 0 just like unparsable text.
  EXPECT_EQ(storeRecords(R"({"id":1})"), 0);
  EXPECT_EQ(storeRecords("[1,"), 0);
  EXPECT_EQ(filterRecordsText("{}", "[1,", kToday), "null");
}

// Validating the normalised form must reproduce it exactly and describe it the same way, so
// storing a normalised query never changes its meaning.
TEST(SmartQueryModel, NormalisedQueriesValidateToThemselves) {
  for (const auto& query : sampleQueries()) {
    QueryCheck first = validateSmartQuery(query);
    ASSERT_TRUE(first.ok()) << query.dump();
    json normalised = toJson(first.query);
    QueryCheck second = validateSmartQuery(normalised);
    ASSERT_TRUE(second.ok()) << normalised.dump();
    EXPECT_EQ(toJson(second.query), normalised);
    EXPECT_EQ(describeQuery(second.query), describeQuery(first.query));
  }
  QueryCheck broken = validateSmartQueryText("{\"docTypes\": [\"rechnung\"");
  ASSERT_EQ(broken.issues.size(), 1u);
  EXPECT_EQ(broken.issues[0].message, "Die Suche ist kein gültiges JSON.");
}

TEST(FilingRules, EditorRowsAlwaysPassTheStoredRuleCheck) {
  json rows = {
      {{"docType", "lieferschein"}, {"folderId", "3f2504e0-4f89-11d3-9a0c-0305e82c3301"}},
      {{"sender", "Hoffmann"}, {"minAmount", "1.500,00"}, {"tags", "Bau, Dach, #Bau"}},
      {{"text", std::string(300, 'x')}, {"approvalRole", "admin"}, {"approvalMinAmount", 250}},
      {{"docType", "rechnung"}, {"fields", {{"kostenstelle", "4711"}}}, {"workflowId", "wf"}},
  };
  RuleSet built = buildRules(rows);
  ASSERT_TRUE(built.issues.empty());
  ASSERT_EQ(built.rules.size(), 4u);
  // The 300-character text comes back cut to 120 characters.
  EXPECT_EQ(built.rules[2].text.size(), 120u);
  json stored = json::array();
  for (const auto& rule : built.rules) stored.push_back(toJson(rule));
  RuleSet checked = validateRules(stored);
  EXPECT_TRUE(checked.issues.empty()) << checked.issues.front().message;
  ASSERT_EQ(checked.rules.size(), 4u);
  // Every rule built from editor rows must survive validation unchanged.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(toJson(checked.rules[i]), stored[i]);
}

}  // namespace
}  // namespace quandel::core::filing
