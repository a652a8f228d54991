/*
 * Finds the value of a folder column on a record by trying each alternative of the source key in
 * turn. It answers the first value that is filled, together with the alternative that delivered
 * it. With no alternatives, it falls back to the field's own key.
 */
#include "filing/source_keys.hpp"

#include "filing/folder_templates.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::filing {

std::optional<ResolvedValue> resolveSource(std::string_view sourceKey, std::string_view fieldKey,
                                           const DocRecord& record) {
  std::vector<std::string> alternatives = sourceAlternatives(sourceKey);
  if (alternatives.empty() && !fieldKey.empty()) alternatives.emplace_back(fieldKey);
  for (const auto& alternative : alternatives) {
    auto value = lookupValue(record, alternative);
    if (!value) continue;
    // A flag or number counts as filled even when it is false or zero. Text holding only
    // whitespace does not count, so the next alternative is tried.
    bool filled = value->flag.has_value() || value->num.has_value() || !value->date.empty() ||
                  !textfold::trim(value->text).empty();
    if (filled) return ResolvedValue{std::move(*value), alternative};
  }
  return std::nullopt;
}

}  // namespace quandel::core::filing
