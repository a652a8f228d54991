/*
 * Works on UTF-8 as raw bytes, with decodeAt as the single decoder. The conversion, lower-casing
 * and white-space helpers all advance by the length it reports, so a broken byte costs one U+FFFD
 * and one byte and the walk stays in step. Case mapping uses a small table of letter ranges with a
 * fixed offset or alternating pairs, plus a few single code points checked before the table. trim
 * returns a view into the given text, so the result lives only as long as that text.
 */
#include "text/utf8.hpp"

namespace quandel::core {

char32_t decodeAt(std::string_view text, std::size_t pos, std::size_t& length) {
  // pos must lie inside text, because the byte is read before any check.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(pos);
  length = 1;
  if (b0 < 0x80) return b0;
  // A continuation byte (0x80 to 0xBF) in lead position gives need 0 and comes back as U+FFFD.
  std::size_t need = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  if (need == 0 || b0 > 0xF4) return 0xFFFD;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following
  // bytes. Example: 0xC3 0xA4 gives (0x03 << 6) | 0x24 = 0xE4.
  char32_t cp = b0 & (0x3F >> need);
  for (std::size_t k = 1; k <= need; ++k) {
    // A sequence cut off at the end, or a byte that is not of the form 10xxxxxx, returns with
    // length still 1.
    if (pos + k >= text.size()) return 0xFFFD;
    unsigned char b = byte(pos + k);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (a value that fits in fewer bytes), values beyond the Unicode range and
  // surrogates.
  if (cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = need + 1;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  // No checks: each value is written with the byte count its size calls for.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u32string toCodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) out.push_back(decodeAt(text, i, n));
  return out;
}

std::string fromCodePoints(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) appendUtf8(out, cp);
  return out;
}

namespace {

// Letters whose upper and lower case differ by a fixed offset over a range.
struct CaseRange {
  char32_t lowerFirst, lowerLast;
  int offset;      // upper = lower - offset
  bool alternate;  // pairs: even = upper, odd = lower
};

// Ranges are tried in order, and the first one holding the code point decides.
constexpr CaseRange kRanges[] = {
    {U'a', U'z', 32, false},     {0xE0, 0xFE, 32, false},     {0x100, 0x17F, 1, true},
    {0x3B1, 0x3C9, 32, false},   {0x430, 0x44F, 32, false},   {0x450, 0x45F, 80, false},
    {0x460, 0x481, 1, true},     {0x48A, 0x4BF, 1, true},     {0x1E00, 0x1E95, 1, true},
};

}  // namespace

std::string upperCase(char32_t cp) {
  std::string out;
  if (cp == 0xDF) return "SS";
  // 0x3C2 would land on 0x3A2 by offset, so it is sent to 0x3A3 instead; 0xF7 sits inside the 0xE0
  // range and is kept as it is.
  if (cp == 0xF7 || cp == 0x3C2) {
    appendUtf8(out, cp == 0x3C2 ? 0x3A3 : cp);
    return out;
  }
  if (cp == 0xFF) {
    appendUtf8(out, 0x178);
    return out;
  }
  for (const auto& r : kRanges) {
    if (r.alternate) {
      // In alternating ranges the odd positions counted from lowerFirst are lower case and move
      // down by one.
      if (cp >= r.lowerFirst && cp <= r.lowerLast && (cp - r.lowerFirst) % 2 == 1) {
        appendUtf8(out, cp - 1);
        return out;
      }
    } else if (cp >= r.lowerFirst && cp <= r.lowerLast) {
      appendUtf8(out, cp - r.offset);
      return out;
    }
  }
  appendUtf8(out, cp);
  return out;
}

char32_t lowerCase(char32_t cp) {
  if (cp == 0xD7) return cp;
  if (cp == 0x178) return 0xFF;
  for (const auto& r : kRanges) {
    if (r.alternate) {
      if (cp >= r.lowerFirst && cp <= r.lowerLast && (cp - r.lowerFirst) % 2 == 0) return cp + 1;
    } else if (cp >= r.lowerFirst - r.offset && cp <= r.lowerLast - r.offset) {
      if (r.lowerFirst == 0xE0 && cp == 0xDF) return cp;  // ß has no capital here
      return cp + r.offset;
    }
  }
  return cp;
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Works one code point at a time, so the byte length can change, and broken bytes come out as
  // the three-byte U+FFFD.
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) appendUtf8(out, lowerCase(decodeAt(text, i, n)));
  return out;
}

bool isSpace(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::size_t spaceAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  std::size_t n = 0;
  char32_t cp = decodeAt(text, pos, n);
  // Returns the byte length of the space, at most 3 for the listed code points, so callers can
  // step over multibyte spaces such as U+00A0.
  return isSpace(cp) ? n : 0;
}

std::string_view trim(std::string_view text) {
  std::size_t start = 0;
  while (std::size_t n = spaceAt(text, start)) start += n;
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last code point.
    std::size_t p = end - 1;
    while (p > start && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
    // The last code point counts as a space only if decodeAt reads exactly the bytes up to end; a
    // broken tail decodes as U+FFFD and stops the loop. Example: a trailing U+00A0 takes two
    // bytes, spaceAt gives 2 = end - p, and end moves back by 2.
    if (spaceAt(text, p) != end - p) break;
    end = p;
  }
  return text.substr(start, end - start);
}

}  // namespace quandel::core
