// The endpoints of the server itself: health, the share-target landing, the event stream.
#pragma once

#include "app/context.hpp"
#include "http/router.hpp"

namespace quandel::app {

inline constexpr const char* kServerVersion = QUANDEL_VERSION;

void registerFoundationRoutes(http::Router& router, AppContext& context);

}  // namespace quandel::app
