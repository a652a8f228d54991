// Evaluating validated smart queries over document records, one at a time or in batches.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filing/doc_record.hpp"
#include "filing/smart_query.hpp"

namespace quandel::core::filing {

// A query prepared for evaluation: texts folded once, the deadline horizon fixed to a day.
struct CompiledQuery {
  SmartQuery query;
  std::string party;
  std::vector<std::string> tags, anyTags, notTags, words;
  std::optional<long> dueLimit;  // last day that counts for dueWithinDays
};

// Nothing when the query needs today's date (dueWithinDays) and `today` is no ISO date.
std::optional<CompiledQuery> compileQuery(const SmartQuery& query, std::string_view today);

// The same from JSON text; nothing when the text is no valid query.
std::optional<CompiledQuery> compileQueryText(std::string_view queryJson, std::string_view today);

bool matches(const CompiledQuery& query, const DocRecord& record);

// One condition on a field value (exposed for the filing-rule and column-filter code).
bool fieldMatches(const FieldCondition& condition, const DocRecord& record);

// Indices of the matching records, or nothing when the query is invalid or lacks `today`.
std::optional<std::vector<std::size_t>> filterRecords(const nlohmann::json& query,
                                                      const nlohmann::json& records,
                                                      std::string_view today);

// String in, string out for the device and the benchmark: the JSON array of matching indices,
// or "null".
std::string filterRecordsText(std::string_view queryJson, std::string_view recordsJson,
                              std::string_view today);

}  // namespace quandel::core::filing
