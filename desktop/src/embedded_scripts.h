#pragma once
#include <string_view>

namespace quandel::desktop {

// Sources of the scripts injected into every page, compiled in from desktop/scripts.
std::string_view bridgeScriptTemplate();            // contains __QUANDEL_CONFIG__
std::string_view notificationShimScriptTemplate();  // contains __VARNO_WINDOWS__

}  // namespace quandel::desktop
