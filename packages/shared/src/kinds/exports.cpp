// Exported functions of the document-kind catalogue and the fact helpers. Every function takes
// its arguments as a JSON array and answers null for anything it cannot read.
#include <string>

#include "kinds/custom_kinds.hpp"
#include "kinds/facts.hpp"
#include "kinds/json_read.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/kind_json.hpp"
#include "kinds/need_check.hpp"
#include "kinds/side_tables.hpp"
#include "registry/registry.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
using namespace quandel::core::kinds;
using quandel::core::json_read::arg;
using quandel::core::json_read::text;

// The shared null that the handlers copy into their answer when they cannot read an argument.
const json kNull;

// Copies each fact into a new array, because the pointers refer into the caller's argument.
json factList(const std::vector<const json*>& facts) {
  json out = json::array();
  for (const json* fact : facts) out.push_back(*fact);
  return out;
}

// A fact object, or null so that the helper answers "no value".
const json* factArg(const json& args) {
  // arg answers a shared null for a missing index, so a missing argument or a non-object gives
  // nullptr.
  const json& fact = arg(args, 0);
  return fact.is_object() ? &fact : nullptr;
}

json kindsJson(const json&) {
  json out = json::array();
  for (const auto& kind : documentKinds()) out.push_back(toJson(kind));
  return out;
}

json kindKeysJson(const json&) {
  json out = json::array();
  for (const auto& kind : documentKinds()) out.push_back(kind.id);
  return out;
}

// A non-string key reads as an empty view before the lookup.
json kindJson(const json& args) { return toJson(kindByKey(text(arg(args, 0)))); }

json kindLabelJson(const json& args) {
  const json& plural = arg(args, 1);
  // Plural applies only to a real JSON true. The string "true" or the number 1 give the singular.
  return kindLabel(text(arg(args, 0)), plural.is_boolean() && plural.get<bool>());
}

json requiredKeysJson(const json& args) {
  json out = json::array();
  for (auto key : requiredKeys(text(arg(args, 0)))) out.push_back(key);
  return out;
}

json extractableFieldsJson(const json& args) {
  json out = json::array();
  for (const KindField* field : extractableFields(text(arg(args, 0))))
    out.push_back(toJson(*field));
  return out;
}

// A non-array argument gives an empty list.
json activeFactsJson(const json& args) { return factList(activeFacts(arg(args, 0))); }

json factLabelJson(const json& args) {
  const json* fact = factArg(args);
  // The second argument is the document type, used to find a catalogue label when the fact has no
  // label of its own.
  return fact ? json(factLabel(*fact, text(arg(args, 1)))) : kNull;
}

json displayTextJson(const json& args) {
  const json* fact = factArg(args);
  return fact ? json(displayText(*fact)) : kNull;
}

json editTextJson(const json& args) {
  const json* fact = factArg(args);
  return fact ? json(editText(*fact)) : kNull;
}

// Takes a value type or a whole fact.
json inputModeJson(const json& args) {
  const json& value = arg(args, 0);
  // For a whole fact, its "valueType" member is used. Any other non-string reads as empty, which
  // gives "text".
  return inputMode(value.is_object() ? text(value, "valueType") : text(value));
}

json needsAttentionJson(const json& args) {
  const json* fact = factArg(args);
  return fact ? json(needsAttention(*fact)) : kNull;
}

json summaryToneJson(const json& args) {
  const json* fact = factArg(args);
  return fact ? json(summaryTone(*fact)) : kNull;
}

json confidenceTextJson(const json& args) {
  // number rejects non-numbers, NaN and infinities, so those answer null.
  auto value = quandel::core::json_read::number(arg(args, 0));
  return value ? json(confidenceText(*value)) : kNull;
}

// Takes a fact, or a bare confidence.
json confidenceToneJson(const json& args) {
  const json& value = arg(args, 0);
  if (value.is_object()) return confidenceTone(value);
  if (auto number = quandel::core::json_read::number(value)) {
    // A bare number is wrapped as a fact with no source. confidenceTone therefore treats it as
    // shown, and 0.75 gives "yellow".
    return confidenceTone(json{{"confidence", *number}});
  }
  return kNull;
}

json headlineFactsJson(const json& args) {
  const json& limit = arg(args, 2);
  // Six matches the default in the header. Only a non-negative integer overrides it, so 3.0 stored
  // as a float keeps six, and 0 gives an empty list.
  std::size_t count = 6;
  if (limit.is_number_integer() && limit.get<long long>() >= 0) {
    count = static_cast<std::size_t>(limit.get<long long>());
  }
  return factList(headlineFacts(arg(args, 0), text(arg(args, 1)), count));
}

json isHeadlineAmountJson(const json& args) {
  const json* fact = factArg(args);
  return fact ? json(isHeadlineAmount(*fact)) : kNull;
}

json sourceBadgeJson(const json& args) { return toJson(factSource(text(arg(args, 0)))); }

json statusLineJson(const json& args) {
  auto line = statusLine(arg(args, 0));
  return line ? json(*line) : kNull;
}

json factSourcesJson(const json&) {
  json out = json::array();
  for (const auto& source : factSources()) out.push_back(toJson(source));
  return out;
}

json dataClassesJson(const json&) {
  json out = json::array();
  for (const auto& entry : dataClasses()) out.push_back(toJson(entry));
  return out;
}

json dataClassJson(const json& args) { return toJson(dataClass(text(arg(args, 0)))); }

json needsJson(const json&) {
  json out = json::array();
  for (const auto& need : needs()) out.push_back(toJson(need));
  return out;
}

json needForJson(const json& args) {
  const Need* need = needForKind(text(arg(args, 0)));
  // Answers the need's key, or null when the kind has none.
  return need ? json(need->key) : kNull;
}

json missingNeedFieldsJson(const json& args) {
  return missingNeedFields(text(arg(args, 0)), arg(args, 1));
}

json guessFieldTypeJson(const json& args) {
  // The string_view result becomes a JSON string.
  return guessFieldType(text(arg(args, 0)), text(arg(args, 1)));
}

json parseCustomFieldsJson(const json& args) {
  json out = json::array();
  for (const auto& field : parseCustomFields(text(arg(args, 0)))) {
    out.push_back({{"label", field.label}, {"type", field.type}});
  }
  return out;
}

json parseKeywordsJson(const json& args) { return parseKeywords(text(arg(args, 0))); }

}  // namespace

// Binds each exported name to its handler. The names are what callers use, so renaming one changes
// the interface.
void registerKindsExports() {
  add("documentKinds", kindsJson);
  add("kindKeys", kindKeysJson);
  add("kindByKey", kindJson);
  add("kindLabel", kindLabelJson);
  add("requiredKeys", requiredKeysJson);
  add("extractableFields", extractableFieldsJson);
  add("activeFacts", activeFactsJson);
  add("factLabel", factLabelJson);
  add("displayText", displayTextJson);
  add("editText", editTextJson);
  add("inputMode", inputModeJson);
  add("needsAttention", needsAttentionJson);
  add("summaryTone", summaryToneJson);
  add("confidenceText", confidenceTextJson);
  add("confidenceTone", confidenceToneJson);
  add("headlineFacts", headlineFactsJson);
  add("isHeadlineAmount", isHeadlineAmountJson);
  add("sourceBadge", sourceBadgeJson);
  add("statusLine", statusLineJson);
  add("factSources", factSourcesJson);
  add("dataClasses", dataClassesJson);
  add("dataClass", dataClassJson);
  add("needs", needsJson);
  add("needFor", needForJson);
  add("missingNeedFields", missingNeedFieldsJson);
  add("guessFieldType", guessFieldTypeJson);
  add("parseCustomFields", parseCustomFieldsJson);
  add("parseKeywords", parseKeywordsJson);
}

}  // namespace quandel::registry
