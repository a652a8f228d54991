#pragma once
#include <string_view>

namespace quandel::desktop {

// Content-Type for a file path by its extension; "application/octet-stream" when unknown.
std::string_view contentTypeFor(std::string_view path);

}  // namespace quandel::desktop
