/*
 * Byte-level helpers for UTF-8 text that test lead and continuation bytes directly and never
 * decode whole characters. Folding and trimming handle only ASCII, Latin-1 capitals and the
 * no-break space; all other bytes pass through untouched.
 */
#include "kinds/text_fold.hpp"

namespace quandel::core::textfold {

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

std::string fold(std::string_view text) {
  std::string out(text);
  foldInPlace(out);
  return out;
}

void foldInPlace(std::string& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE are the capitals of Latin-1 (except U+00D7, the multiplication sign).
      auto next = static_cast<unsigned char>(out[i + 1]);
      // Example: "Ä" is C3 84 and becomes C3 A4, "ä". ß (C3 9F) stays as it is.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 32);
      // Skipping the continuation byte stops it being read as a lead byte. A lone C3 at the end is
      // left alone.
      ++i;
    }
  }
}

std::string_view trim(std::string_view text) {
  auto leadingSpace = [](std::string_view t) -> std::size_t {
    if (!t.empty() && isSpace(static_cast<unsigned char>(t.front()))) return 1;
    if (t.size() >= 2 && t[0] == '\xC2' && t[1] == '\xA0') return 2;
    return 0;
  };
  auto trailingSpace = [](std::string_view t) -> std::size_t {
    if (!t.empty() && isSpace(static_cast<unsigned char>(t.back()))) return 1;
    if (t.size() >= 2 && t[t.size() - 2] == '\xC2' && t.back() == '\xA0') return 2;
    return 0;
  };
  while (std::size_t n = leadingSpace(text)) text.remove_prefix(n);
  while (std::size_t n = trailingSpace(text)) text.remove_suffix(n);
  return text;
}

std::string_view cutCodePoints(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  // A byte not of the form 10xxxxxx starts a character. The cut falls before the lead byte of
  // character limit+1, so "Mäh" with limit 2 returns "Mä" (3 bytes).
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running to text.size() inclusive flushes the last part. A CRLF ends a part at CR and leaves an
  // empty part at LF, which is dropped.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';' || text[i] == '\n' ||
        text[i] == '\r') {
      std::string_view part = trim(text.substr(start, i - start));
      if (!part.empty()) parts.emplace_back(part);
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace quandel::core::textfold
