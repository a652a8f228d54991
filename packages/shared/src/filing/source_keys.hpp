// Where a folder column takes its value from: the first alternative of its source key that holds
// a value on the document.
#pragma once

#include <optional>
#include <string_view>

#include "filing/doc_record.hpp"

namespace quandel::core::filing {

struct ResolvedValue {
  FieldValue value;
  std::string source;  // the alternative that delivered it
};

// An empty source key reads the fact with the field's own key.
std::optional<ResolvedValue> resolveSource(std::string_view sourceKey, std::string_view fieldKey,
                                           const DocRecord& record);

}  // namespace quandel::core::filing
