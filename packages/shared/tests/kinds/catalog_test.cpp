// Consistency of the kind catalogue: the tables are typed by hand, so these checks catch a key
// typed twice, a key that means different things in different kinds, or a need that asks for a
// field its kind does not have.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "kinds/kind_catalog.hpp"
#include "kinds/side_tables.hpp"

namespace quandel::core::kinds {
namespace {

bool isSnakeCase(std::string_view key) {
  if (key.empty() || key.front() == '_' || key.back() == '_') return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

TEST(KindCatalog, KeysAreUniqueAndEachFieldKeyKeepsOneTypeAcrossKinds) {
  std::set<std::string_view> kindKeys;
  std::map<std::string_view, FieldType> typeOfKey;
  for (const auto& kind : documentKinds()) {
    EXPECT_TRUE(kindKeys.insert(kind.id).second) << kind.id;
    std::set<std::string_view> fieldKeys;
    for (const auto& field : kind.fields) {
      EXPECT_TRUE(fieldKeys.insert(field.key).second) << kind.id << "." << field.key;
      EXPECT_TRUE(isSnakeCase(field.key)) << field.key;
      auto [it, fresh] = typeOfKey.emplace(field.key, field.type);
      EXPECT_EQ(it->second, field.type) << "key " << field.key << " changes type in " << kind.id;
    }
  }
  EXPECT_EQ(kindKeys.size(), 19u);
  EXPECT_EQ(documentKinds().back().id, kFallbackKind);
}

TEST(KindCatalog, InvoicesAndCreditNotesShareOneSchema) {
  const auto& invoice = kindByKey("rechnung").fields;
  const auto& credit = kindByKey("gutschrift").fields;
  ASSERT_EQ(invoice.size(), 21u);
  EXPECT_EQ(invoice.data(), credit.data());
}

TEST(KindCatalog, NeedsAskOnlyForFieldsTheirKindsHave) {
  for (const auto& need : needs()) {
    for (const auto& entry : need.entries) {
      ASSERT_TRUE(isBuiltInKind(entry.kind)) << need.key << ": " << entry.kind;
      for (auto key : entry.keys) {
        EXPECT_NE(findField(kindByKey(entry.kind), key), nullptr)
            << need.key << ": " << entry.kind << "." << key;
      }
    }
  }
}

TEST(KindCatalog, FallbacksForUnknownKeys) {
  for (std::string_view key : {"", "Rechnung", "rechnung ", "unbekannt"}) {
    EXPECT_EQ(kindByKey(key).id, "sonstiges") << key;
  }
  EXPECT_EQ(factSource("").key, "rule");
  EXPECT_EQ(dataClass("geheim").key, "general");
  EXPECT_EQ(needForKind("sonstiges"), nullptr);
}

}  // namespace
}  // namespace quandel::core::kinds
