/*
 * Validates profile pictures sent as base64 data URLs, turns stored images back into data URLs and
 * serves them as HTTP responses. checkAvatar decides the type by the leading bytes via sniff, and
 * fromDataUrl reuses it with a size bound so large that size practically never rejects.
 */
#include "identity/avatar.hpp"

#include <sodium.h>

#include <cstdint>

#include "identity/crypto.hpp"

namespace quandel::identity {

// JPEG by its FF D8 FF start, PNG by its eight-byte signature; anything else yields an empty
// string, which checkAvatar reports as notAnImage.
static std::string sniff(const std::string& b) {
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
      static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF) {
    return "image/jpeg";
  }
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  return "";
}

AvatarCheck checkAvatar(const std::string& dataUrl, std::size_t maxBytes) {
  AvatarCheck check;
  auto comma = dataUrl.find(',');
  if (dataUrl.rfind("data:image/", 0) != 0 || comma == std::string::npos ||
      dataUrl.compare(comma - 7, 7, ";base64") != 0) {
    check.problem = AvatarProblem::notAnImage;
    return check;
  }
  // Base64 grows by a third; refuse before decoding what cannot fit.
  if (dataUrl.size() - comma - 1 > (maxBytes / 3 + 2) * 4) {
    check.problem = AvatarProblem::tooLarge;
    return check;
  }
  auto bytes = base64Decode(std::string_view(dataUrl).substr(comma + 1));
  if (!bytes) {
    check.problem = AvatarProblem::notAnImage;
    return check;
  }
  if (bytes->size() > maxBytes) {
    check.problem = AvatarProblem::tooLarge;
    return check;
  }
  auto mime = sniff(*bytes);
  if (mime.empty()) {
    check.problem = AvatarProblem::notAnImage;
    return check;
  }
  check.image = {mime, std::move(*bytes)};
  return check;
}

std::string toDataUrl(const Image& image) {
  ensureSodium();
  std::string out(sodium_base64_encoded_len(image.bytes.size(), sodium_base64_VARIANT_ORIGINAL),
                  '\0');
  sodium_bin2base64(out.data(), out.size(),
                    reinterpret_cast<const unsigned char*>(image.bytes.data()), image.bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a trailing NUL, which is dropped here.
  out.resize(out.size() - 1);
  return "data:" + image.mime + ";base64," + out;
}

std::optional<Image> fromDataUrl(const std::string& dataUrl) {
  auto check = checkAvatar(dataUrl, SIZE_MAX / 2);
  if (check.problem != AvatarProblem::none) return std::nullopt;
  return check.image;
}

http::Response imageResponse(const Image& image, const std::string& fileStem) {
  http::Response r;
  r.status = 200;
  r.body = image.bytes;
  r.headers.emplace_back("Content-Type", image.mime);
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back(
      "Content-Disposition",
      "inline; filename=\"" + fileStem + (image.mime == "image/png" ? ".png" : ".jpg") + "\"");
  r.headers.emplace_back("Cache-Control", "private, max-age=300");
  return r;
}

}  // namespace quandel::identity
