// Profile pictures: data addresses of JPEG or PNG images, recognised by their first bytes.
#pragma once

#include <optional>
#include <string>

#include "http/message.hpp"

namespace quandel::identity {

struct Image {
  std::string mime;  // image/jpeg or image/png
  std::string bytes;
};

enum class AvatarProblem { none, notAnImage, tooLarge };
struct AvatarCheck {
  AvatarProblem problem = AvatarProblem::none;
  Image image;
};
// Accepts "data:image/...;base64,<data>" whose decoded bytes are a JPEG or PNG of at most maxBytes;
// the declared type is ignored, the bytes decide.
AvatarCheck checkAvatar(const std::string& dataUrl, std::size_t maxBytes);
std::string toDataUrl(const Image& image);
std::optional<Image> fromDataUrl(const std::string& dataUrl);

// The image as a download that browsers never sniff into something else.
http::Response imageResponse(const Image& image, const std::string& fileStem);

}  // namespace quandel::identity
