// The access log line of one request: method, path without query, status, duration. Route
// parameters and token-like path segments are not written.
#pragma once

#include <string>
#include <string_view>

#include "http/server.hpp"

namespace quandel::app {

// Replaces path segments that look like secrets (long runs of token characters) with ":token".
std::string redactPath(std::string_view path);

void logAccess(const http::AccessEntry& entry);

}  // namespace quandel::app
