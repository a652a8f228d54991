// JSON shapes of the kind catalogue as the facade and the server hand them out.
#pragma once

#include <nlohmann/json.hpp>

#include "kinds/kind_catalog.hpp"
#include "kinds/side_tables.hpp"

namespace quandel::core::kinds {

nlohmann::json toJson(const KindField& field);
nlohmann::json toJson(const DocumentKind& kind);
nlohmann::json toJson(const FactSource& source);
nlohmann::json toJson(const DataClass& dataClass);
nlohmann::json toJson(const Need& need);

}  // namespace quandel::core::kinds
