// Exported functions of the document-kind catalogue and the fact helpers.
#include "registry/registry.hpp"

namespace quandel::registry {

void registerKindsExports() {}

}  // namespace quandel::registry
