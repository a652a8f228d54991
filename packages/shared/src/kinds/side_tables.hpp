// Fact sources, data classes and follow-up needs: the small catalogues beside the kinds.
#pragma once

#include <span>
#include <string_view>

namespace quandel::core::kinds {

struct FactSource {
  std::string_view key;
  std::string_view label;
  std::string_view tone;
  std::string_view hint;
};

struct DataClass {
  std::string_view key;
  std::string_view label;
  std::string_view hint;
};

// The field keys one follow-up purpose needs from one kind.
struct NeedEntry {
  std::string_view kind;
  std::span<const std::string_view> keys;
};

struct Need {
  std::string_view key;
  std::string_view label;
  std::span<const NeedEntry> entries;
};

std::span<const FactSource> factSources();
// The source with this key; unknown sources show as the rule source.
const FactSource& factSource(std::string_view key);

std::span<const DataClass> dataClasses();
// The class with this key; absent or unknown keys are general documents.
const DataClass& dataClass(std::string_view key);

// The needs in their fixed order of precedence.
std::span<const Need> needs();
const Need* needByKey(std::string_view key);
// The first need with an entry for the kind, or nullptr.
const Need* needForKind(std::string_view kindKey);
// The entry of a need for a kind, or nullptr.
const NeedEntry* needEntry(const Need& need, std::string_view kindKey);

}  // namespace quandel::core::kinds
