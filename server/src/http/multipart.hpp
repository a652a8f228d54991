// Streaming parser for multipart/form-data bodies: bytes go in as they arrive, parts come out as
// callbacks, and only a boundary's length of data is ever held back.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::http {

struct PartHeaders {
  std::string name;                     // form field name
  std::optional<std::string> fileName;  // present for file parts
  std::string contentType;              // "text/plain" when the part names none
};

class MultipartParser {
 public:
  struct Callbacks {
    // Each returns false to stop parsing (the caller's own limit, a write error).
    std::function<bool(const PartHeaders&)> onPartBegin;
    std::function<bool(std::string_view)> onPartData;
    std::function<bool()> onPartEnd;
  };

  // The boundary of a multipart/form-data content type, or nullopt for any other type.
  static std::optional<std::string> boundaryOf(std::string_view contentType);

  MultipartParser(std::string boundary, Callbacks callbacks);

  // Feeds the next bytes; false once the body is malformed or a callback refused.
  bool feed(std::string_view bytes);
  // True once the closing boundary was read; a body that ends before it is incomplete.
  bool done() const { return state_ == State::Epilogue; }
  const std::string& error() const { return error_; }

  static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
  static constexpr std::size_t kMaxParts = 1000;

 private:
  enum class State { Preamble, AfterBoundary, Headers, Body, Epilogue, Failed };
  bool fail(std::string why);
  bool parseHeaders(std::string_view block);
  bool step();  // processes as much of buffer_ as it can; false on failure

  std::string delimiter_;  // "\r\n--" + boundary
  Callbacks callbacks_;
  State state_ = State::Preamble;
  std::string buffer_;
  std::size_t parts_ = 0;
  std::string error_;
};

}  // namespace quandel::http
