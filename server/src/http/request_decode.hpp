// Turns a parsed request head into our Request.
#pragma once

#include <boost/beast/http/message.hpp>

#include "http/message.hpp"

namespace quandel::http {

// Fills method, target, path, query and headers. False when the target is not an origin-form path
// or holds a broken escape or a NUL byte. Header names are lower-cased; repeated headers are joined
// with ", ".
bool decodeRequestHead(const boost::beast::http::fields& fields, std::string_view method,
                       std::string_view target, Request& out);

// The media type of a Content-Type value, lower-cased and without parameters.
std::string mediaType(std::string_view contentType);

}  // namespace quandel::http
