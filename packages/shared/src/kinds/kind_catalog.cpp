/*
 * Lookups over the fixed kind table that documentKinds() returns: by kind key, by field key within
 * one kind, and by field key across all kinds in listing order. Every search is a linear scan with
 * exact, case-sensitive key comparison. An unknown kind key resolves to the table's last entry,
 * and field types convert to and from names by their position in the enum.
 */
#include "kinds/kind_catalog.hpp"

#include <array>

namespace quandel::core::kinds {

namespace {
// The order must match FieldType, because the enum value is the index in both directions:
// FieldType::iban is 5 and reads "iban", and parseFieldType("vat_id") finds index 6 and returns
// FieldType::vat_id.
constexpr std::array<std::string_view, 10> kTypeNames{
    "party", "money", "date", "text", "percent", "iban", "vat_id", "number", "list", "boolean"};
}

const DocumentKind& kindByKey(std::string_view key) {
  const auto kinds = documentKinds();
  for (const auto& kind : kinds) {
    if (kind.id == key) return kind;
  }
  return kinds.back();  // the catch-all closes the table
}

bool isBuiltInKind(std::string_view key) {
  for (const auto& kind : documentKinds()) {
    if (kind.id == key) return true;
  }
  return false;
}

std::string_view kindLabel(std::string_view key, bool plural) {
  const DocumentKind& kind = kindByKey(key);
  return plural ? kind.plural : kind.label;
}

// For "rechnung" this gives sender, invoice_number, invoice_date and total_gross, in that order.
std::vector<std::string_view> requiredKeys(std::string_view kindKey) {
  std::vector<std::string_view> keys;
  for (const auto& field : kindByKey(kindKey).fields) {
    if (field.required) keys.push_back(field.key);
  }
  return keys;
}

std::vector<const KindField*> extractableFields(std::string_view kindKey) {
  std::vector<const KindField*> fields;
  for (const auto& field : kindByKey(kindKey).fields) {
    // List and boolean fields are left out, so for "lieferschein" the positions field is dropped
    // and five fields remain.
    if (isExtractable(field.type)) fields.push_back(&field);
  }
  return fields;
}

const KindField* findField(const DocumentKind& kind, std::string_view key) {
  for (const auto& field : kind.fields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

std::optional<int> fieldPosition(const DocumentKind& kind, std::string_view key) {
  for (std::size_t i = 0; i < kind.fields.size(); ++i) {
    if (kind.fields[i].key == key) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string_view firstKnownLabel(std::string_view key) {
  for (const auto& kind : documentKinds()) {
    if (const KindField* field = findField(kind, key)) return field->label;
  }
  return {};
}

std::string_view fieldTypeName(FieldType type) { return kTypeNames[static_cast<int>(type)]; }

std::optional<FieldType> parseFieldType(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) return static_cast<FieldType>(i);
  }
  return std::nullopt;
}

bool isExtractable(FieldType type) { return type != FieldType::list && type != FieldType::boolean; }

}  // namespace quandel::core::kinds
