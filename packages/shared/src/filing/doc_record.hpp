// A document record reduced to what queries and rules compare, read once from its JSON (the
// `Document` of the filing view: docType, status, tags, sender, amountGross, documentDate,
// createdAt, case, folderId, direction, deadlines, facts, values, title, textPreview).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quandel::core::filing {

struct DeadlineView {
  std::string kind;         // unknown kinds read as "custom"
  std::optional<long> due;  // day number of the due date
  bool open = false;
};

struct FieldValue {
  std::string key;
  std::string text;
  std::optional<double> num;
  std::string date;  // ISO date or empty
  std::optional<bool> flag;
};

struct DocRecord {
  std::string docType;
  std::string status;
  std::string direction;  // "in" unless the record says "out"
  bool paid = false;
  std::vector<std::string> tags;        // as written
  std::vector<std::string> foldedTags;  // lower-cased
  std::string senderName;
  std::string foldedSender;
  std::optional<double> amount;
  std::string date;     // document date, else the capture date
  std::string created;  // first ten characters of createdAt
  std::string caseId;
  std::string caseName;
  std::string folderId;
  std::string title;
  std::string dataClass;
  std::string haystack;  // lower-cased searchable text
  std::vector<DeadlineView> deadlines;
  std::vector<FieldValue> values;  // row values first, then active facts
};

DocRecord readRecord(const nlohmann::json& document);

// The texts a word search looks through, in this order, one per line.
struct SearchParts {
  std::string_view title, textPreview, fileName, senderName, caseName;
  std::vector<std::string_view> tags;
  std::vector<std::string_view> factTexts;
};

// The searchable text of a record, lower-cased.
std::string searchText(const SearchParts& parts);
// The same, appended to `out`.
void appendSearchText(std::string& out, const SearchParts& parts);

// The active facts of a `facts` array as field values (what field conditions read).
std::vector<FieldValue> factValues(const nlohmann::json& facts);

// The entries of a `values` object (a folder row's own values) as field values.
std::vector<FieldValue> rowValues(const nlohmann::json& values);

// The first ten characters when they form an ISO date, else the empty string.
std::string isoPrefix(std::string_view value);

// The value a field condition or a source key reads: a built-in ("@amount") or a fact key.
std::optional<FieldValue> lookupValue(const DocRecord& record, std::string_view key);

}  // namespace quandel::core::filing
