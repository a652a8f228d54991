/*
 * Converts catalogue entries into JSON objects, with one overload per type. A kind nests the JSON
 * of each of its fields in schema order and writes its keywords as a string array. Field types are
 * written by name through fieldTypeName, not as enum numbers.
 */
#include "kinds/kind_json.hpp"

namespace quandel::core::kinds {

using nlohmann::json;

namespace {
template <typename Span>
json stringList(const Span& values) {
  json list = json::array();
  for (std::string_view value : values) list.push_back(value);
  return list;
}
}  // namespace

json toJson(const KindField& field) {
  json out{{"key", field.key},
           {"label", field.label},
           {"type", fieldTypeName(field.type)},
           {"required", field.required}};
  // The hint key appears only when a hint is set, so fields built without one have no hint member
  // at all.
  if (!field.hint.empty()) out["hint"] = field.hint;
  return out;
}

json toJson(const DocumentKind& kind) {
  json fields = json::array();
  for (const auto& field : kind.fields) fields.push_back(toJson(field));
  return {{"id", kind.id},     {"label", kind.label}, {"plural", kind.plural},
          {"icon", kind.icon}, {"tone", kind.tone},   {"keywords", stringList(kind.keywords)},
          {"fields", fields}};
}

json toJson(const FactSource& source) {
  return {
      {"key", source.key}, {"label", source.label}, {"tone", source.tone}, {"hint", source.hint}};
}

json toJson(const DataClass& dataClass) {
  return {{"key", dataClass.key}, {"label", dataClass.label}, {"hint", dataClass.hint}};
}

json toJson(const Need& need) {
  json kinds = json::object();
  // Kind ids become object keys, so json's operator[] would let a later entry for the same kind
  // replace an earlier one.
  for (const auto& entry : need.entries) kinds[std::string(entry.kind)] = stringList(entry.keys);
  return {{"need", need.key}, {"label", need.label}, {"kinds", kinds}};
}

}  // namespace quandel::core::kinds
