// Feeds arbitrary bytes to the HTTP request parser as the server configures it, then decodes the
// parsed head into our Request the way every connection does.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "http/request_decode.hpp"
#include "http/url.hpp"

namespace bhttp = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  bhttp::request_parser<bhttp::empty_body> head;
  head.header_limit(16 * 1024);
  head.body_limit(std::numeric_limits<std::uint64_t>::max());
  head.eager(false);
  boost::beast::error_code ec;
  std::size_t used = head.put(boost::asio::buffer(input.data(), input.size()), ec);
  if (ec || !head.is_header_done()) return 0;

  quandel::http::Request request;
  const auto& message = head.get();
  if (quandel::http::decodeRequestHead(message, message.method_string(), message.target(),
                                       request)) {
    (void)quandel::http::mediaType(request.header("content-type").value_or(""));
    (void)quandel::http::url::decodedSegments(request.path);
    (void)quandel::http::url::hasFileExtension(request.path);
  }
  // The rest of the input as body, with the JSON body limit; like the connection, a declared
  // length above the limit is refused before any body is read.
  constexpr std::uint64_t kJsonLimit = 1 << 20;
  if (auto length = head.content_length(); length && *length > kJsonLimit) return 0;
  bhttp::request_parser<bhttp::string_body> body(std::move(head));
  body.body_limit(kJsonLimit);
  input.remove_prefix(used);
  while (!input.empty() && !body.is_done()) {
    std::size_t n = body.put(boost::asio::buffer(input.data(), input.size()), ec);
    if (ec && ec != bhttp::error::need_more) break;
    if (n == 0) break;
    input.remove_prefix(n);
  }
  return 0;
}
