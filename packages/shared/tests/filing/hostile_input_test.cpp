// Every exported kinds and filing function must answer odd arguments with a value or null and
// never throw: in the WebAssembly build a throw aborts the whole module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/registry.hpp"

namespace {

using nlohmann::json;

// Registry names under test; each must be found in the registry and is called with every argument
// list from oddArguments.
const std::vector<std::string> kExports = {"documentKinds",
                                           "kindKeys",
                                           "kindByKey",
                                           "kindLabel",
                                           "requiredKeys",
                                           "extractableFields",
                                           "activeFacts",
                                           "factLabel",
                                           "displayText",
                                           "editText",
                                           "inputMode",
                                           "needsAttention",
                                           "summaryTone",
                                           "confidenceText",
                                           "confidenceTone",
                                           "headlineFacts",
                                           "isHeadlineAmount",
                                           "sourceBadge",
                                           "statusLine",
                                           "factSources",
                                           "dataClasses",
                                           "dataClass",
                                           "needs",
                                           "needFor",
                                           "missingNeedFields",
                                           "guessFieldType",
                                           "parseCustomFields",
                                           "parseKeywords",
                                           "baseFolderTemplates",
                                           "smartFolderTemplates",
                                           "folderTemplate",
                                           "fieldTemplate",
                                           "sourceAlternatives",
                                           "resolveSourceKey",
                                           "retentionClasses",
                                           "isRetentionClass",
                                           "deadlineKinds",
                                           "documentStatuses",
                                           "tagVocabulary",
                                           "tagsForText",
                                           "validateSmartQuery",
                                           "isEmptySmartQuery",
                                           "describeSmartQuery",
                                           "evaluateSmartQuery",
                                           "filterSmartQuery",
                                           "smartQueryFromFilter",
                                           "buildFilingRules",
                                           "validateFilingRules",
                                           "matchFilingRules",
                                           "parseTagInput"};

// Wrong types in every position, including values that look almost right.
std::vector<json> oddArguments() {
  // The field names of a fact, each with a type swapped in: a number for the key, an array for the
  // label, a numeric string for the amount, an integer for the date and a word for the confidence.
  json weirdFact = {
      {"key", 7},         {"label", json::array()}, {"valueType", "money"}, {"valueText", nullptr},
      {"valueNum", "12"}, {"valueDate", 20260101},  {"status", false},      {"confidence", "hoch"}};
  // A document whose fields hold numbers, objects or strings where other types are expected, with
  // deadline and fact lists that mix numbers, null and the odd fact.
  json weirdDoc = {{"docType", 1},
                   {"status", json::object()},
                   {"tags", "bezahlt"},
                   {"sender", 5},
                   {"amountGross", "100"},
                   {"deadlines", {1, "x", nullptr}},
                   {"facts", {weirdFact, 3}},
                   {"case", "Projekt"},
                   {"values", {{"a", {1, 2}}}},
                   {"history", "lang"}};
  // Query fields of the wrong type; 1e300 lies far outside the range of every built-in integer
  // type.
  json weirdQuery = {{"docTypes", {1, nullptr}},
                     {"fields", {{{"key", 1}}}},
                     {"minAmount", "x"},
                     {"dueWithinDays", 1e300}};
  // A rule whose condition gives docTypes as a single string instead of a list.
  json weirdRule = {{"if", {{"docTypes", "rechnung"}}}, {"then", {{"approval", "admin"}}}};
  // Each entry is one argument list: empty, all null, a huge double with a negative number and a
  // boolean, empty strings, and empty objects. Then come the odd objects with an impossible date,
  // nested lists, a doubled rule list, a very large integer, and a 5000-comma string with a
  // negative number.
  return {json::array(),
          json::array({nullptr, nullptr, nullptr}),
          json::array({1.5e308, -1, true}),
          json::array({"", "", ""}),
          json::array({json::object(), json::object(), json::object()}),
          json::array({weirdFact, weirdDoc, "2026-02-30"}),
          json::array({weirdQuery, json::array({weirdDoc, nullptr, 4}), "2026-03-01"}),
          json::array({json::array({weirdRule, weirdRule}), weirdDoc, 999999999999}),
          json::array({"payment", weirdDoc}),
          json::array({std::string(5000, ','), -5})};
}

// Every export gets every list, whatever the number of arguments it expects, and the lists are
// rebuilt for each name.
TEST(HostileInput, NoExportThrowsOrReportsAnError) {
  for (const auto& name : kExports) {
    ASSERT_NE(quandel::registry::find(name), nullptr) << name << " is not registered";
    for (const auto& args : oddArguments()) {
      // An exception escaping call is caught by GoogleTest and reported as a failure of this test,
      // which covers the no-throw rule; the check below covers the error-object form.
      json answer = quandel::registry::call(name, args);
      // Only an object with the single key "error" counts as a failure; null, empty values and any
      // other object pass.
      bool failed = answer.is_object() && answer.size() == 1 && answer.contains("error");
      EXPECT_FALSE(failed) << name << args.dump() << " -> " << answer.dump();
    }
  }
}

}  // namespace
