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
  std::u32string prefix = foldMonthWord(word).substr(0, 3);
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    std::u32string name = foldMonthWord(kMonthNames[m]);
    if (name.compare(0, prefix.size(), prefix) == 0) return static_cast<int>(m) + 1;
  }
  return 0;
}

}  // namespace quandel::core
