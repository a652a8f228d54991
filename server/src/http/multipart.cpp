/*
 * Parses a multipart/form-data body as it arrives: feed appends bytes to buffer_, and step runs a
 * state machine from Preamble through AfterBoundary, Headers and Body, returning to AfterBoundary
 * for each part until the closing boundary moves it to Epilogue. Each state consumes what it can
 * and returns true when it needs more bytes, so a boundary or header block split across two feeds
 * is finished on the next call. Every error goes through fail, which records the reason and leaves
 * the parser in Failed, where every later feed returns false.
 */
#include "http/multipart.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "http/url.hpp"

namespace quandel::http {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

struct HeaderParam {
  std::string key;
  std::string value;
};

// Splits `value; key=value; key="quoted; value"` into the leading value and its parameters.
std::pair<std::string, std::vector<HeaderParam>> splitParams(std::string_view header) {
  std::vector<HeaderParam> params;
  std::size_t i = header.find(';');
  std::string head(trim(header.substr(0, i)));
  while (i != std::string_view::npos && i < header.size()) {
    ++i;  // skip ';'
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
    std::size_t eq = header.find('=', i);
    std::size_t semi = header.find(';', i);
    // A parameter with no '=' before the next ';' is skipped whole; when it is the last one, semi
    // is npos and the loop ends.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      i = semi;
      continue;
    }
    HeaderParam p;
    p.key = lower(trim(header.substr(i, eq - i)));
    i = eq + 1;
    // Inside quotes a backslash takes the next character literally and ';' does not end the value,
    // so name="a;b" gives a;b.
    if (i < header.size() && header[i] == '"') {
      ++i;
      while (i < header.size() && header[i] != '"') {
        if (header[i] == '\\' && i + 1 < header.size()) ++i;
        p.value.push_back(header[i++]);
      }
      if (i < header.size()) ++i;  // closing quote
      // Anything after the closing quote up to the next ';' is dropped.
      i = header.find(';', i);
    } else {
      semi = header.find(';', i);
      p.value = std::string(trim(header.substr(i, semi == std::string_view::npos ? semi : semi - i)));
      i = semi;
    }
    params.push_back(std::move(p));
  }
  return {head, params};
}
}  // namespace

std::optional<std::string> MultipartParser::boundaryOf(std::string_view contentType) {
  auto [type, params] = splitParams(contentType);
  // Only form-data is accepted; the first boundary parameter decides, and an empty one or one over
  // 200 bytes makes the type unusable.
  if (lower(type) != "multipart/form-data") return std::nullopt;
  for (const auto& p : params) {
    if (p.key != "boundary") continue;
    if (p.value.empty() || p.value.size() > 200) return std::nullopt;
    return p.value;
  }
  return std::nullopt;
}

MultipartParser::MultipartParser(std::string boundary, Callbacks callbacks)
    : delimiter_("\r\n--" + boundary), callbacks_(std::move(callbacks)) {
  // The first boundary may open the body without a line break before it.
  buffer_ = "\r\n";
}

bool MultipartParser::fail(std::string why) {
  state_ = State::Failed;
  error_ = std::move(why);
  buffer_.clear();
  return false;
}

bool MultipartParser::feed(std::string_view bytes) {
  if (state_ == State::Failed) return false;
  if (state_ == State::Epilogue) return true;  // anything after the closing boundary is ignored
  buffer_.append(bytes);
  return step();
}

bool MultipartParser::step() {
  for (;;) {
    switch (state_) {
      case State::Preamble: {
        auto at = buffer_.find(delimiter_);
        if (at == std::string::npos) {
          // Keep only what could still be the start of the delimiter.
          if (buffer_.size() >= delimiter_.size()) {
            // Example: for boundary xyz the delimiter "\r\n--xyz" is 7 bytes, so the last 6 bytes
            // are kept in case the next feed completes it.
            buffer_.erase(0, buffer_.size() - (delimiter_.size() - 1));
          }
          return true;
        }
        buffer_.erase(0, at + delimiter_.size());
        state_ = State::AfterBoundary;
        break;
      }
      case State::AfterBoundary: {
        if (buffer_.size() < 2) return true;
        // "--" right after a delimiter marks the closing boundary; everything after it is ignored.
        if (buffer_.compare(0, 2, "--") == 0) {
          state_ = State::Epilogue;
          buffer_.clear();
          return true;
        }
        std::size_t i = 0;
        while (i < buffer_.size() && (buffer_[i] == ' ' || buffer_[i] == '\t')) ++i;
        // Spaces and tabs may pad the boundary line; until the CRLF arrives the parser waits, but
        // more than 256 bytes without one fails.
        if (i + 2 > buffer_.size()) {
          if (buffer_.size() > 256) return fail("boundary line too long");
          return true;
        }
        if (buffer_.compare(i, 2, "\r\n") != 0) return fail("boundary not followed by CRLF");
        buffer_.erase(0, i + 2);
        // Counted as each part opens, so the 1001st part fails before its headers are read.
        if (++parts_ > kMaxParts) return fail("too many parts");
        state_ = State::Headers;
        break;
      }
      case State::Headers: {
        auto end = buffer_.find("\r\n\r\n");
        std::size_t blockLen = end;
        std::size_t skip = end + 4;
        // A part with no header lines starts directly with the blank line's CRLF, so only those
        // two bytes are skipped; parseHeaders then fails it for lacking a field name.
        if (buffer_.compare(0, 2, "\r\n") == 0) {
          // A part without any header lines.
          blockLen = 0;
          skip = 2;
        } else if (end == std::string::npos) {
          if (buffer_.size() > kMaxHeaderBytes) return fail("part headers too long");
          return true;
        }
        if (blockLen > kMaxHeaderBytes) return fail("part headers too long");
        if (!parseHeaders(std::string_view(buffer_).substr(0, blockLen))) return false;
        buffer_.erase(0, skip);
        state_ = State::Body;
        break;
      }
      case State::Body: {
        auto at = buffer_.find(delimiter_);
        if (at == std::string::npos) {
          if (buffer_.size() >= delimiter_.size()) {
            // Data is handed on as soon as it cannot belong to a delimiter: with a 7-byte
            // delimiter and 100 buffered bytes, 94 go to onPartData and 6 stay.
            std::size_t emit = buffer_.size() - (delimiter_.size() - 1);
            if (!callbacks_.onPartData(std::string_view(buffer_).substr(0, emit))) {
              return fail("refused by receiver");
            }
            buffer_.erase(0, emit);
          }
          return true;
        }
        // The CRLF before a boundary belongs to the delimiter, so a part's data never ends with
        // it.
        if (at > 0 && !callbacks_.onPartData(std::string_view(buffer_).substr(0, at))) {
          return fail("refused by receiver");
        }
        if (!callbacks_.onPartEnd()) return fail("refused by receiver");
        buffer_.erase(0, at + delimiter_.size());
        state_ = State::AfterBoundary;
        break;
      }
      case State::Epilogue:
        buffer_.clear();
        return true;
      case State::Failed:
        return false;
    }
  }
}

bool MultipartParser::parseHeaders(std::string_view block) {
  PartHeaders part;
  part.contentType = "text/plain";
  bool sawDisposition = false;
  std::size_t start = 0;
  while (start < block.size()) {
    auto eol = block.find("\r\n", start);
    auto line = block.substr(start, eol == std::string_view::npos ? eol : eol - start);
    start = eol == std::string_view::npos ? block.size() : eol + 2;
    auto colon = line.find(':');
    // Lines are split on CRLF only; a line without a colon fails the part.
    if (colon == std::string_view::npos) return fail("malformed part header");
    auto name = lower(trim(line.substr(0, colon)));
    auto value = trim(line.substr(colon + 1));
    if (name == "content-disposition") {
      auto [kind, params] = splitParams(value);
      if (lower(kind) != "form-data") return fail("part is not form-data");
      sawDisposition = true;
      for (auto& p : params) {
        if (p.key == "name") {
          part.name = p.value;
        } else if (p.key == "filename" && !part.fileName) {
          part.fileName = p.value;
        } else if (p.key == "filename*") {
          // RFC 5987: charset'language'percent-encoded
          auto quote = p.value.find('\'');
          auto second = quote == std::string::npos ? quote : p.value.find('\'', quote + 1);
          if (second != std::string::npos) {
            // The charset and language are not checked; only the text after the second quote is
            // percent-decoded, and a failed decode leaves fileName as it was.
            if (auto decoded = url::decode(std::string_view(p.value).substr(second + 1), false)) {
              part.fileName = *decoded;
            }
          }
        }
      }
    } else if (name == "content-type") {
      part.contentType = std::string(value);
    }
  }
  if (!sawDisposition || part.name.empty()) return fail("part without a field name");
  if (!callbacks_.onPartBegin(part)) return fail("refused by receiver");
  return true;
}

}  // namespace quandel::http
