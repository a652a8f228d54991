/*
 * Evaluates smart-folder queries against document records. A query is first checked by
 * validateSmartQuery, then compiled once: party, tags and words are case-folded, and dueWithinDays
 * becomes an absolute day limit counted from today. matches then tests each record condition by
 * condition and stops at the first miss. Field conditions go through fieldMatches, which looks up
 * a typed FieldValue and compares it as a date, a number or folded text. filterRecords and
 * filterRecordsText wrap this for JSON input and return the indices of matching records.
 */
#include "filing/query_eval.hpp"

#include <algorithm>
#include <cmath>

#include "filing/iso_date.hpp"
#include "kinds/json_read.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/text_bridge.hpp"
#include "kinds/text_fold.hpp"
#include "text/js_number.hpp"

namespace quandel::core::filing {

using nlohmann::json;

namespace {

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> foldAll(const std::vector<std::string>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(textfold::fold(item));
  return out;
}

// A run of whitespace acts as one separator, and leading or trailing spaces yield no empty words.
// Each word must then appear in the record's haystack for matches to pass.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string folded = textfold::fold(text);
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && textfold::isSpace(static_cast<unsigned char>(folded[i]))) ++i;
    std::size_t start = i;
    while (i < folded.size() && !textfold::isSpace(static_cast<unsigned char>(folded[i]))) ++i;
    if (i > start) out.push_back(folded.substr(start, i - start));
  }
  return out;
}

// A set flag decides alone, so an unticked checkbox counts as empty whatever text it holds.
// Without a flag, any number, non-blank text or date counts as a value.
bool hasValue(const FieldValue& v) {
  if (v.flag) return *v.flag;
  return v.num.has_value() || !textfold::trim(v.text).empty() || !v.date.empty();
}

// The number a value stands for: its own, or one read from its text.
std::optional<double> numberOf(const FieldValue& v) {
  if (v.num) return v.num;
  if (v.text.empty()) return std::nullopt;
  return kinds::fmt::amount(v.text);
}

// A number given as such, or typed as an amount ("1.190,50", "1190.5 €"); other texts are none.
std::optional<double> conditionNumber(const json& value) {
  if (auto n = json_read::number(value)) return n;
  if (!value.is_string()) return std::nullopt;
  std::string_view typed = textfold::trim(value.get_ref<const std::string&>());
  if (auto plain = parseDecimal(typed)) return plain;
  if (typed.ends_with("€")) typed = textfold::trim(typed.substr(0, typed.size() - 3));
  bool amountLike = !typed.empty() && typed.find_first_of("0123456789") != std::string_view::npos &&
                    typed.find_first_not_of("0123456789.,- ") == std::string_view::npos;
  return amountLike ? kinds::fmt::amount(typed) : std::nullopt;
}

// -1, 0 or 1 when the value and the condition are comparable, else nothing.
std::optional<int> compare(const FieldValue& v, const json& cond) {
  std::string_view condText = json_read::text(cond);
  if (cond.is_string() && isIsoDate(condText)) {
    if (v.date.empty()) return std::nullopt;
    return v.date < condText ? -1 : v.date > condText ? 1 : 0;
  }
  if (auto c = conditionNumber(cond)) {
    auto n = numberOf(v);
    if (!n) return std::nullopt;
    if (std::fabs(*n - *c) < 0.005) return 0;
    return *n < *c ? -1 : 1;
  }
  if (cond.is_string() && !v.text.empty()) {
    std::string a = textfold::fold(v.text), b = textfold::fold(condText);
    return a < b ? -1 : a > b ? 1 : 0;
  }
  return std::nullopt;
}

// A boolean condition checks the flag or, for values without a flag, whether anything is present.
// A checkbox also accepts typed answers such as 'ja' or '1'.
bool equals(const FieldValue& v, const json& cond, const DocRecord& r) {
  if (cond.is_boolean()) {
    bool flag = v.flag.value_or(hasValue(v));
    return flag == cond.get<bool>();
  }
  // Kind and status columns also accept their keys ("rechnung" as well as "Rechnung").
  std::string_view condText = json_read::text(cond);
  if ((v.key == "@docType" && condText == r.docType) ||
      (v.key == "@status" && condText == r.status)) {
    return true;
  }
  if (cond.is_string() && v.flag && !v.num && v.text.empty()) {
    std::string folded = textfold::fold(textfold::trim(condText));
    bool yes =
        folded == "true" || folded == "ja" || folded == "1" || folded == "yes" || folded == "wahr";
    return *v.flag == yes;
  }
  auto order = compare(v, cond);
  return order && *order == 0;
}

}  // namespace

// neq and empty match absent values, while every other operator fails on them. For contains, a
// numeric condition is searched as its JSON text (12 as '12'). The search runs in the value's text
// or, when that is empty, in the JavaScript-style text of its number.
bool fieldMatches(const FieldCondition& c, const DocRecord& r) {
  std::optional<FieldValue> value = lookupValue(r, c.key);
  // Checkboxes always hold yes or no, so "is no" matches an unticked box.
  if (value && value->flag && c.value.is_boolean() &&
      (c.op == FieldOp::eq || c.op == FieldOp::neq)) {
    return (*value->flag == c.value.get<bool>()) == (c.op == FieldOp::eq);
  }
  bool present = value && hasValue(*value);
  switch (c.op) {
    case FieldOp::empty:
      return !present;
    case FieldOp::notEmpty:
      return present;
    case FieldOp::neq:
      return !present || !equals(*value, c.value, r);
    default:
      break;
  }
  if (!present) return false;
  if (c.op == FieldOp::eq) return equals(*value, c.value, r);
  if (c.op == FieldOp::contains) {
    std::string needle = textfold::fold(json_read::text(c.value));
    if (c.value.is_number()) needle = c.value.dump();
    std::string hay = textfold::fold(value->text);
    if (hay.empty() && value->num) hay = jsNumberToString(*value->num);
    return hay.find(needle) != std::string::npos;
  }
  auto order = compare(*value, c.value);
  if (!order) return false;
  switch (c.op) {
    case FieldOp::gt:
      return *order > 0;
    case FieldOp::gte:
      return *order >= 0;
    case FieldOp::lt:
      return *order < 0;
    case FieldOp::lte:
      return *order <= 0;
    default:
      return false;
  }
}

// Folds the case id, party, tags and words once so that matches can compare them directly.
// dueWithinDays becomes an absolute day: day 19000 as today plus 14 gives a limit of 19014.
// Compilation fails only when dueWithinDays is set and today is not a valid ISO date.
std::optional<CompiledQuery> compileQuery(const SmartQuery& q, std::string_view today) {
  CompiledQuery c;
  c.query = q;
  c.query.caseId = textfold::fold(q.caseId);
  c.party = textfold::fold(q.partyName);
  c.tags = foldAll(q.tags);
  c.anyTags = foldAll(q.anyTags);
  c.notTags = foldAll(q.notTags);
  c.words = words(q.text);
  if (q.dueWithinDays) {
    auto day = isoDayNumber(today);
    if (!day) return std::nullopt;
    c.dueLimit = *day + *q.dueWithinDays;
  }
  return c;
}

// Every condition must hold, and each check returns false at the first miss. A record without an
// amount fails any amount bound, and an undated record fails any date bound; dates compare as ISO
// text.
bool matches(const CompiledQuery& c, const DocRecord& r) {
  const SmartQuery& q = c.query;
  if (!q.docTypes.empty() && !contains(q.docTypes, r.docType)) return false;
  if (!q.direction.empty() && q.direction != r.direction) return false;
  if (q.unpaid && r.paid) return false;
  if (!q.status.empty() && !contains(q.status, r.status)) return false;
  for (const auto& tag : c.tags) {
    if (!contains(r.foldedTags, tag)) return false;
  }
  if (!c.anyTags.empty() && std::none_of(c.anyTags.begin(), c.anyTags.end(), [&](const auto& t) {
        return contains(r.foldedTags, t);
      })) {
    return false;
  }
  for (const auto& tag : c.notTags) {
    if (contains(r.foldedTags, tag)) return false;
  }
  if (!c.party.empty() && r.foldedSender.find(c.party) == std::string::npos) return false;
  if (q.minAmount && !(r.amount && *r.amount >= *q.minAmount)) return false;
  if (q.maxAmount && !(r.amount && *r.amount <= *q.maxAmount)) return false;
  if (!q.from.empty() && (r.date.empty() || r.date < q.from)) return false;
  if (!q.to.empty() && (r.date.empty() || r.date > q.to)) return false;
  if (!q.caseId.empty() && r.caseId != q.caseId) return false;
  if (!q.folderIds.empty() && !contains(q.folderIds, r.folderId)) return false;
  if (c.dueLimit || !q.deadlineKinds.empty()) {
    // One open deadline has to satisfy both the kind and the horizon (the discount folder
    // wants discount deadlines within 14 days, not any deadline within 14 days).
    bool found = std::any_of(r.deadlines.begin(), r.deadlines.end(), [&](const DeadlineView& d) {
      if (!d.open) return false;
      if (!q.deadlineKinds.empty() && !contains(q.deadlineKinds, d.kind)) return false;
      return !c.dueLimit || (d.due && *d.due <= *c.dueLimit);
    });
    if (!found) return false;
  }
  for (const auto& word : c.words) {
    if (r.haystack.find(word) == std::string::npos) return false;
  }
  for (const auto& condition : q.fields) {
    if (!fieldMatches(condition, r)) return false;
  }
  return true;
}

namespace {

std::string indicesText(const std::optional<std::vector<std::size_t>>& hits) {
  if (!hits) return "null";
  std::string out = "[";
  for (std::size_t i = 0; i < hits->size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string((*hits)[i]);
  }
  return out + "]";
}

std::optional<CompiledQuery> compileJson(const json& query, std::string_view today) {
  QueryCheck check = validateSmartQuery(query);
  if (!check.ok()) return std::nullopt;
  return compileQuery(check.query, today);
}

// With exceptions off, nlohmann returns a discarded value on bad input instead of throwing, and
// the callers test for that.
json parseText(std::string_view text) {
  return json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace

std::optional<CompiledQuery> compileQueryText(std::string_view queryJson, std::string_view today) {
  json query = parseText(queryJson);
  if (query.is_discarded()) return std::nullopt;
  return compileJson(query, today);
}

// Hits are positions in the records array, in order. A query that fails validation, or records
// that are not an array, give nothing; an empty array gives an empty list.
std::optional<std::vector<std::size_t>> filterRecords(const json& query, const json& records,
                                                      std::string_view today) {
  auto compiled = compileJson(query, today);
  if (!compiled || !records.is_array()) return std::nullopt;
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (matches(*compiled, readRecord(records[i]))) hits.push_back(i);
  }
  return hits;
}

// Returns the text 'null' when either input fails to parse or filterRecords gives nothing, and
// otherwise a JSON array of indices such as [0,3].
std::string filterRecordsText(std::string_view queryJson, std::string_view recordsJson,
                              std::string_view today) {
  json query = parseText(queryJson);
  json records = parseText(recordsJson);
  if (query.is_discarded() || records.is_discarded()) return "null";
  return indicesText(filterRecords(query, records, today));
}

}  // namespace quandel::core::filing
