/*
 * Walks the UTF-8 name one code point at a time and upper-cases the first code point after each
 * run of whitespace, stopping after two, so leading or repeated spaces add nothing.
 */
#include "text/initials.hpp"

#include "text/utf8.hpp"

namespace quandel::core {

std::string initials(std::string_view name) {
  std::string out;
  int taken = 0;
  bool inWord = false;
  for (std::size_t i = 0, n = 0; i < name.size() && taken < 2; i += n) {
    char32_t cp = decodeAt(name, i, n);
    if (isSpace(cp)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      out += upperCase(cp);
      ++taken;
    }
  }
  return out;
}

}  // namespace quandel::core
