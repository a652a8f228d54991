// Feeds arbitrary bytes to the streaming multipart parser in uneven pieces and checks that it
// never hands out more data than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/multipart.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: chunk size; second: boundary length; then the boundary, then the body.
  std::size_t chunk = 1 + data[0] % 97;
  std::size_t boundaryLength = 1 + data[1] % 40;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (rest.size() < boundaryLength) return 0;
  std::string boundary(rest.substr(0, boundaryLength));
  rest.remove_prefix(boundaryLength);

  std::size_t delivered = 0;
  bool inPart = false;
  quandel::http::MultipartParser parser(
      boundary, {[&](const quandel::http::PartHeaders& part) {
                   if (inPart || part.name.empty()) std::abort();
                   inPart = true;
                   return true;
                 },
                 [&](std::string_view bytes) {
                   if (!inPart) std::abort();
                   delivered += bytes.size();
                   return true;
                 },
                 [&] {
                   if (!inPart) std::abort();
                   inPart = false;
                   return true;
                 }});
  for (std::size_t i = 0; i < rest.size(); i += chunk) {
    if (!parser.feed(rest.substr(i, chunk))) break;
  }
  if (delivered > rest.size()) std::abort();
  return 0;
}
