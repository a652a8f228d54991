// Exported functions of the folder templates, filing rules and smart queries.
#include "registry/registry.hpp"

namespace quandel::registry {

void registerFilingExports() {}

}  // namespace quandel::registry
