// The saved search of smart folders and of the search mask: a set of conditions that must all
// hold. Queries arrive as untrusted JSON; only validated queries are ever evaluated, and their
// values are compared in memory (or bound as parameters), never pasted into SQL.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::filing {

enum class FieldOp { eq, neq, contains, gt, gte, lt, lte, empty, notEmpty };

struct FieldCondition {
  std::string key;  // a fact key or a built-in column such as "@amount"
  FieldOp op = FieldOp::eq;
  nlohmann::json value;  // text, number, boolean or null
};

struct SmartQuery {
  std::vector<std::string> docTypes;
  std::string direction;  // "in", "out" or empty
  bool unpaid = false;
  std::vector<std::string> status;
  std::vector<std::string> tags;
  std::vector<std::string> anyTags;
  std::vector<std::string> notTags;
  std::string partyName;
  std::optional<double> minAmount;
  std::optional<double> maxAmount;
  std::optional<int> dueWithinDays;
  std::vector<std::string> deadlineKinds;
  std::string from;
  std::string to;
  std::string caseId;
  std::vector<std::string> folderIds;
  std::string text;
  std::vector<FieldCondition> fields;
};

struct QueryIssue {
  std::string path;     // e.g. "fields[2].op"
  std::string message;  // German, says what to do
};

struct QueryCheck {
  SmartQuery query;
  std::vector<QueryIssue> issues;
  bool ok() const { return issues.empty(); }
};

inline constexpr std::size_t kMaxPartyName = 80;
inline constexpr std::size_t kMaxQueryText = 200;
inline constexpr int kMaxDueWithinDays = 3650;
inline constexpr std::size_t kMaxFieldConditions = 20;

// Reads a query from parsed JSON; every problem is reported with its path.
QueryCheck validateSmartQuery(const nlohmann::json& input);
// The same from JSON text (malformed text is one issue, never an exception).
QueryCheck validateSmartQueryText(std::string_view text);

// True when no condition is set (empty lists, empty text and false count as not set).
bool isEmptyQuery(const SmartQuery& query);

// The normalised query with only the conditions that are set.
nlohmann::json toJson(const SmartQuery& query);

// "Rechnung oder Mahnung · Eingang · unbezahlt"
std::string describeQuery(const SmartQuery& query);

std::string_view opName(FieldOp op);
std::optional<FieldOp> parseOp(std::string_view name);

// The filter model of the filing view (type, status, caseId, partyName, from, to, min, max, q)
// as a smart query; unreadable entries are left out.
SmartQuery queryFromFilter(const nlohmann::json& filter);

}  // namespace quandel::core::filing
