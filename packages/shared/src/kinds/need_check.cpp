/*
 * Works out which field keys a follow-up need still lacks on one document JSON. It finds the
 * need's entry for the document's docType, then checks each listed key against the active facts. A
 * fact counts only if its valueText is non-blank after trimming. Missing keys are labelled and
 * typed from the kind's schema.
 */
#include "kinds/need_check.hpp"

#include "kinds/facts.hpp"
#include "kinds/json_read.hpp"
#include "kinds/kind_catalog.hpp"
#include "kinds/side_tables.hpp"
#include "kinds/text_fold.hpp"

namespace quandel::core::kinds {

using nlohmann::json;

json missingNeedFields(std::string_view needKey, const json& document) {
  json missing = json::array();
  const Need* need = needByKey(needKey);
  std::string_view docType = json_read::text(document, "docType");
  const NeedEntry* entry = need ? needEntry(*need, docType) : nullptr;
  if (entry == nullptr) return missing;
  const json* facts = json_read::member(document, "facts");
  auto active = facts ? activeFacts(*facts) : std::vector<const json*>{};
  const DocumentKind& kind = kindByKey(docType);
  for (std::string_view key : entry->keys) {
    bool present = false;
    for (const json* fact : active) {
      if (json_read::text(*fact, "key") == key &&
          !textfold::trim(json_read::text(*fact, "valueText")).empty()) {
        present = true;
      }
    }
    if (present) continue;
    const KindField* field = findField(kind, key);
    // Example: need "payment" on a "mahnung" whose amount_due fact holds only spaces lists
    // amount_due as "Offener Betrag" with type "money". A key absent from the schema falls back to
    // its own name and type "text".
    missing.push_back({{"key", key},
                       {"label", field ? field->label : key},
                       {"type", field ? fieldTypeName(field->type) : "text"}});
  }
  return missing;
}

}  // namespace quandel::core::kinds
