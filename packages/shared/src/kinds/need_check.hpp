// Which values a follow-up step still lacks on a document.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace quandel::core::kinds {

// The fields (key, label, type) the need asks of the document's kind that no active fact with a
// non-empty value covers; an empty list when the kind has no entry for the need.
nlohmann::json missingNeedFields(std::string_view needKey, const nlohmann::json& document);

}  // namespace quandel::core::kinds
