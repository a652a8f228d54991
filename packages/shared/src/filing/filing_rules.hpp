// Filing rules of drop zones: "if the document is ... then put it there, tag it, ask for approval".
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filing/doc_record.hpp"

namespace quandel::core::filing {

struct RuleApproval {
  std::string role;
  std::optional<double> minAmount;
};

struct FilingRule {
  // Conditions (all must hold).
  std::vector<std::string> docTypes;
  std::string sender;
  std::optional<double> minAmount;
  std::string text;
  // Actions.
  std::string folderId;   // empty: the zone's own folder
  std::string folderKey;  // pack zone templates name a folder template instead
  std::vector<std::string> tags;
  nlohmann::json fields = nlohmann::json::object();  // field presets for the target folder
  std::optional<RuleApproval> approval;
  std::string workflowId;

  bool hasCondition() const;
  bool hasAction() const;
};

inline constexpr std::size_t kMaxRulesPerZone = 20;
inline constexpr std::size_t kMaxRuleTags = 10;

struct RuleIssue {
  std::size_t index;  // row or rule number, counted from 0
  std::string message;
};

struct RuleSet {
  std::vector<FilingRule> rules;
  std::vector<RuleIssue> issues;  // any issue blocks saving
};

// Tag input: split at commas, semicolons and line breaks, leading "#" removed, each cut to 40
// characters, duplicates (any case) dropped, at most `limit` kept.
std::vector<std::string> parseTagInput(std::string_view input, std::size_t limit);

// Rows of the zone editor, flat objects with docType, sender, minAmount (text), text, folderId,
// tags (text), fields (object), approvalRole, approvalMinAmount (text), workflowId. Empty rows
// are dropped; a row with only conditions or only actions is an issue.
RuleSet buildRules(const nlohmann::json& rows);

// Stored rules ({"if": {...}, "then": {...}}) from untrusted JSON, with every limit checked.
RuleSet validateRules(const nlohmann::json& rules);

bool ruleMatches(const FilingRule& rule, const DocRecord& record);
// The role that has to approve, when the rule asks for approval at this amount.
std::optional<std::string> approvalRole(const FilingRule& rule, const DocRecord& record);

nlohmann::json toJson(const FilingRule& rule);

}  // namespace quandel::core::filing
