// Exported functions of the folder templates, filing rules and smart queries.
//
// Batch evaluation for the benchmark and the device: registry function "filterSmartQuery"
// (args: query, records, today) answers the indices of the matching records; the typed
// WebAssembly bindings are "filterSmartQueryBatch(queryJson, recordsJson, today) -> string" and,
// for many queries over one batch, "storeSmartRecords(recordsJson) -> handle",
// "filterSmartStored(handle, queryJson, today) -> string", "releaseSmartRecords(handle)".
#include <string>

#include "filing/doc_record.hpp"
#include "filing/filing_rules.hpp"
#include "filing/folder_templates.hpp"
#include "filing/query_eval.hpp"
#include "filing/smart_query.hpp"
#include "filing/source_keys.hpp"
#include "filing/vocabulary.hpp"
#include "kinds/json_read.hpp"
#include "registry/registry.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
using namespace quandel::core::filing;
using quandel::core::json_read::arg;
using quandel::core::json_read::text;

// A default-constructed json is null; handlers answer it for arguments they cannot use.
const json kNull;

// One {key, label} object per entry, in table order.
json labelledList(std::span<const Labelled> entries) {
  json out = json::array();
  for (const auto& e : entries) out.push_back({{"key", e.key}, {"label", e.label}});
  return out;
}

json issuesJson(const std::vector<QueryIssue>& issues) {
  json out = json::array();
  for (const auto& i : issues) out.push_back({{"path", i.path}, {"message", i.message}});
  return out;
}

json ruleIssuesJson(const std::vector<RuleIssue>& issues) {
  json out = json::array();
  for (const auto& i : issues) out.push_back({{"index", i.index}, {"message", i.message}});
  return out;
}

json rulesJson(const std::vector<FilingRule>& rules) {
  json out = json::array();
  for (const auto& rule : rules) out.push_back(toJson(rule));
  return out;
}

// The first filled slot wins: flag, then number, then date, then text; a fact with both a number
// and a date reports the number, and a boolean fact read from "ja" reports true.
json valueJson(const FieldValue& v) {
  if (v.flag) return *v.flag;
  if (v.num) return *v.num;
  if (!v.date.empty()) return v.date;
  return v.text;
}

// The options from the first argument apply to every template in the list.
json baseFolderTemplatesJson(const json& args) {
  TemplateOptions options = optionsFromJson(arg(args, 0));
  json out = json::array();
  for (auto key : baseTemplateKeys()) out.push_back(toJson(*baseTemplate(key, options)));
  return out;
}

// Same as the base list, but over the smart template keys; both lists are looked up through
// baseTemplate.
json smartFolderTemplatesJson(const json& args) {
  TemplateOptions options = optionsFromJson(arg(args, 0));
  json out = json::array();
  for (auto key : smartTemplateKeys()) out.push_back(toJson(*baseTemplate(key, options)));
  return out;
}

// folderTemplate(key, options): null when no template has that key.
json folderTemplateJson(const json& args) {
  auto t = baseTemplate(text(arg(args, 0)), optionsFromJson(arg(args, 1)));
  return t ? toJson(*t) : kNull;
}

// Captureless lambdas convert to the plain function pointer `make` holds.
struct NamedField {
  std::string_view name;
  FieldTemplate (*make)();
};

// The field constructors by name, with their default labels.
const NamedField kFieldConstructors[] = {
    {"title", [] { return field::title(); }},
    {"docType", [] { return field::docType(); }},
    {"date", [] { return field::date(); }},
    {"created", [] { return field::created(); }},
    {"amount", [] { return field::amount(); }},
    {"sender", [] { return field::sender(); }},
    {"recipient", [] { return field::recipient(); }},
    {"paid", [] { return field::paid(); }},
    {"project", [] { return field::project(); }},
    {"tags", [] { return field::tags(); }},
    {"status", [] { return field::status(); }},
    {"invoiceNumber", [] { return field::invoiceNumber(); }},
    {"grossOrDue", [] { return field::grossOrDue(); }},
    {"due", [] { return field::due(); }},
    {"skontoDate", [] { return field::skontoDate(); }},
    {"skontoPercent", [] { return field::skontoPercent(); }},
    {"costCenter", [] { return field::costCenter(); }},
    {"subject", [] { return field::subject(); }},
    {"formName", [] { return field::formName(); }},
    {"submittedBy", [] { return field::submittedBy(); }},
};

// fieldTemplate(name, label?, required?)
json fieldTemplateJson(const json& args) {
  // The name is looked up linearly in the table; an unknown name answers null.
  std::string_view name = text(arg(args, 0));
  std::string_view label = text(arg(args, 1));
  const json& required = arg(args, 2);
  for (const auto& entry : kFieldConstructors) {
    if (entry.name != name) continue;
    FieldTemplate f = entry.make();
    // An empty label keeps the constructor's default; `required` changes only when a boolean is
    // given.
    if (!label.empty()) f.label = std::string(label);
    if (required.is_boolean()) f.required = required.get<bool>();
    return toJson(f);
  }
  return kNull;
}

json sourceAlternativesJson(const json& args) { return sourceAlternatives(text(arg(args, 0))); }

// Arguments are the source key, the document and a third text passed on to resolveSource; null
// when the document is not an object or nothing resolves.
json resolveSourceKeyJson(const json& args) {
  const json& document = arg(args, 1);
  if (!document.is_object()) return kNull;
  auto resolved = resolveSource(text(arg(args, 0)), text(arg(args, 2)), readRecord(document));
  if (!resolved) return kNull;
  // "value" is typed by valueJson, while "text" keeps the displayed text next to it.
  return {{"value", valueJson(resolved->value)},
          {"text", resolved->value.text},
          {"source", resolved->source}};
}

json retentionClassesJson(const json&) { return labelledList(retentionClasses()); }
json isRetentionClassJson(const json& args) { return isRetentionClass(text(arg(args, 0))); }
json deadlineKindsJson(const json&) { return labelledList(deadlineKinds()); }
json documentStatusesJson(const json&) { return labelledList(documentStatuses()); }

json tagVocabularyJson(const json&) {
  json out = json::array();
  for (const auto& rule : tagVocabulary()) {
    json words = json::array();
    for (auto w : rule.words) words.push_back(w);
    out.push_back({{"tag", rule.tag}, {"words", words}});
  }
  return out;
}

json tagsForTextJson(const json& args) { return tagsForText(text(arg(args, 0))); }

// The query is returned only when validation passed; the issues are always included.
json validateSmartQueryJson(const json& args) {
  QueryCheck check = validateSmartQuery(arg(args, 0));
  return {{"ok", check.ok()},
          {"query", check.ok() ? toJson(check.query) : kNull},
          {"issues", issuesJson(check.issues)}};
}

// Non-objects answer null; otherwise the query validation kept is judged, even when validation
// reported issues.
json isEmptySmartQueryJson(const json& args) {
  const json& query = arg(args, 0);
  if (!query.is_object()) return kNull;
  return isEmptyQuery(validateSmartQuery(query).query);
}

json describeSmartQueryJson(const json& args) {
  const json& query = arg(args, 0);
  if (!query.is_object()) return kNull;
  return describeQuery(validateSmartQuery(query).query);
}

// evaluateSmartQuery(query, document, today): null when the query fails validation, the document
// is not an object or compiling refuses; otherwise true or false.
json evaluateSmartQueryJson(const json& args) {
  const json& document = arg(args, 1);
  QueryCheck check = validateSmartQuery(arg(args, 0));
  if (!check.ok() || !document.is_object()) return kNull;
  auto compiled = compileQuery(check.query, text(arg(args, 2)));
  if (!compiled) return kNull;
  return matches(*compiled, readRecord(document));
}

// The indices of the matching records, or null when the query or records cannot be read.
json filterSmartQueryJson(const json& args) {
  auto hits = filterRecords(arg(args, 0), arg(args, 1), text(arg(args, 2)));
  return hits ? json(*hits) : kNull;
}

json smartQueryFromFilterJson(const json& args) { return toJson(queryFromFilter(arg(args, 0))); }

// Valid rows come back as rules even when other rows have issues; "ok" only tells whether any
// issue was found.
json buildFilingRulesJson(const json& args) {
  RuleSet set = buildRules(arg(args, 0));
  return {{"ok", set.issues.empty()},
          {"rules", rulesJson(set.rules)},
          {"issues", ruleIssuesJson(set.issues)}};
}

// Unlike buildFilingRules, any issue withholds all rules.
json validateFilingRulesJson(const json& args) {
  RuleSet set = validateRules(arg(args, 0));
  return {{"ok", set.issues.empty()},
          {"rules", set.issues.empty() ? rulesJson(set.rules) : kNull},
          {"issues", ruleIssuesJson(set.issues)}};
}

// The first rule (by position) whose conditions the document meets, with its actions and the
// approving role; invalid rules never match.
json matchFilingRulesJson(const json& args) {
  const json& rules = arg(args, 0);
  const json& document = arg(args, 1);
  // Null for wrong argument types and when no rule matches.
  if (!rules.is_array() || !document.is_object()) return kNull;
  DocRecord record = readRecord(document);
  // Each rule is validated alone, so an invalid rule is skipped without blocking later ones; rules
  // past kMaxRulesPerZone are never looked at.
  for (std::size_t i = 0; i < rules.size() && i < kMaxRulesPerZone; ++i) {
    RuleSet one = validateRules(json::array({rules[i]}));
    if (!one.issues.empty() || one.rules.empty() || !ruleMatches(one.rules[0], record)) continue;
    auto role = approvalRole(one.rules[0], record);
    // "then" comes from toJson, so the actions are answered in their normalised form rather than
    // as passed in.
    return {{"index", i},
            {"then", toJson(one.rules[0])["then"]},
            {"approvalRole", role ? json(*role) : kNull}};
  }
  return kNull;
}

json parseTagInputJson(const json& args) {
  const json& limit = arg(args, 1);
  std::size_t max = 20;
  // The limit defaults to 20 and is used only when it is an integer from 0 to 200; a limit of 0
  // gives an empty list.
  if (limit.is_number_integer() && limit.get<long long>() >= 0 && limit.get<long long>() <= 200) {
    max = static_cast<std::size_t>(limit.get<long long>());
  }
  return parseTagInput(text(arg(args, 0)), max);
}

}  // namespace

// Registers each handler under the name registry callers use.
void registerFilingExports() {
  add("baseFolderTemplates", baseFolderTemplatesJson);
  add("smartFolderTemplates", smartFolderTemplatesJson);
  add("folderTemplate", folderTemplateJson);
  add("fieldTemplate", fieldTemplateJson);
  add("sourceAlternatives", sourceAlternativesJson);
  add("resolveSourceKey", resolveSourceKeyJson);
  add("retentionClasses", retentionClassesJson);
  add("isRetentionClass", isRetentionClassJson);
  add("deadlineKinds", deadlineKindsJson);
  add("documentStatuses", documentStatusesJson);
  add("tagVocabulary", tagVocabularyJson);
  add("tagsForText", tagsForTextJson);
  add("validateSmartQuery", validateSmartQueryJson);
  add("isEmptySmartQuery", isEmptySmartQueryJson);
  add("describeSmartQuery", describeSmartQueryJson);
  add("evaluateSmartQuery", evaluateSmartQueryJson);
  add("filterSmartQuery", filterSmartQueryJson);
  add("smartQueryFromFilter", smartQueryFromFilterJson);
  add("buildFilingRules", buildFilingRulesJson);
  add("validateFilingRules", validateFilingRulesJson);
  add("matchFilingRules", matchFilingRulesJson);
  add("parseTagInput", parseTagInputJson);
}

}  // namespace quandel::registry
