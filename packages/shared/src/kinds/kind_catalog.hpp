// The built-in document kinds with their ordered field schemas.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quandel::core::kinds {

enum class FieldType { party, money, date, text, percent, iban, vat_id, number, list, boolean };

struct KindField {
  std::string_view key;
  std::string_view label;
  FieldType type;
  bool required = false;
  std::string_view hint = {};
};

struct DocumentKind {
  std::string_view id;
  std::string_view label;
  std::string_view plural;
  std::string_view icon;
  std::string_view tone;  // yellow, teal, rose, gray or violet
  std::span<const std::string_view> keywords;
  std::span<const KindField> fields;
};

inline constexpr std::string_view kFallbackKind = "sonstiges";

// All built-in kinds in their fixed listing order.
std::span<const DocumentKind> documentKinds();

// The kind with this key; an unknown or empty key yields the catch-all kind.
const DocumentKind& kindByKey(std::string_view key);

bool isBuiltInKind(std::string_view key);

// Singular or plural display name; unknown keys read "Dokument" / "Dokumente".
std::string_view kindLabel(std::string_view key, bool plural);

// Keys of the required fields in schema order.
std::vector<std::string_view> requiredKeys(std::string_view kindKey);

// Fields of the types that extraction can fill, in schema order.
std::vector<const KindField*> extractableFields(std::string_view kindKey);

// The field with this key in the kind's schema, or nullptr.
const KindField* findField(const DocumentKind& kind, std::string_view key);

// Position of the key in the kind's schema, or nothing.
std::optional<int> fieldPosition(const DocumentKind& kind, std::string_view key);

// The label of this key in the first kind (listing order) whose schema has it, or empty.
std::string_view firstKnownLabel(std::string_view key);

std::string_view fieldTypeName(FieldType type);
std::optional<FieldType> parseFieldType(std::string_view name);
bool isExtractable(FieldType type);

}  // namespace quandel::core::kinds
