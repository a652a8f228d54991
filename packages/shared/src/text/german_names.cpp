#include "text/german_names.hpp"

#include <string>

#include "text/utf8.hpp"

namespace quandel::core {
namespace {

// Lower case with the first "ä" read as "a", as code points.
std::u32string foldMonthWord(std::string_view word) {
  std::u32string cps = toCodePoints(lowerCase(word));
  for (auto& cp : cps) {
    if (cp == 0xE4) {
      cp = U'a';
      break;
    }
  }
  return cps;
}

}  // namespace

int monthFromWordPrefix(std::string_view word) {
  // The month names folded once; only the word's first three letters are folded per call.
  static const std::array<std::u32string, 12> kFolded = [] {
    std::array<std::u32string, 12> out;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) out[m] = foldMonthWord(kMonthNames[m]);
    return out;
  }();
  std::size_t end = 0;
  for (int letters = 0; letters < 3 && end < word.size(); ++letters) {
    std::size_t n = 0;
    decodeAt(word, end, n);
    end += n;
  }
  std::u32string prefix = foldMonthWord(word.substr(0, end));
  for (std::size_t m = 0; m < kFolded.size(); ++m) {
    if (kFolded[m].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(m) + 1;
  }
  return 0;
}

}  // namespace quandel::core
