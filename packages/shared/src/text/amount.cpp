/*
 * Reads a money amount by keeping only digits, '.', ',' and '-', deciding which mark is the
 * decimal one, rewriting the text with a plain '.' decimal for parseDecimal, and rounding to cents
 * with jsRound. A trailing ',' with one or two digits makes ',' decimal and drops every '.'. A
 * trailing '.' with one or two digits plus some ',' drops the commas. Otherwise each mark followed
 * by exactly three digits counts as a thousands mark.
 */
#include "text/amount.hpp"

#include <cmath>
#include <string>

#include "text/js_number.hpp"

namespace quandel::core {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when s ends with `mark` followed by one or two digits.
bool endsWithMarkAndShortFraction(const std::string& s, char mark) {
  std::size_t n = s.size();
  if (n >= 2 && isDigit(s[n - 1]) && s[n - 2] == mark) return true;
  return n >= 3 && isDigit(s[n - 1]) && isDigit(s[n - 2]) && s[n - 3] == mark;
}

// A '.' or ',' followed by exactly three digits and then a non-digit or the end.
bool isThousandsMark(const std::string& s, std::size_t i) {
  if (s[i] != '.' && s[i] != ',') return false;
  for (std::size_t k = 1; k <= 3; ++k) {
    if (i + k >= s.size() || !isDigit(s[i + k])) return false;
  }
  return i + 4 >= s.size() || !isDigit(s[i + 4]);
}

}  // namespace

std::optional<double> parseAmount(std::string_view text) {
  std::string rest;
  for (char c : text) {
    if (isDigit(c) || c == ',' || c == '.' || c == '-') rest.push_back(c);
  }
  if (rest.empty()) return std::nullopt;

  std::string number;
  // "1.234,56 €" keeps "1.234,56"; the dot is dropped and the comma becomes '.', giving "1234.56".
  if (endsWithMarkAndShortFraction(rest, ',')) {
    bool replaced = false;
    for (char c : rest) {
      if (c == '.') continue;
      if (c == ',' && !replaced) {
        number.push_back('.');
        replaced = true;
      } else {
        number.push_back(c);
      }
    }
  } else if (endsWithMarkAndShortFraction(rest, '.') && rest.find(',') != std::string::npos) {
    for (char c : rest) {
      if (c != ',') number.push_back(c);
    }
  } else {
    // "1.234" loses its '.' as a thousands mark and gives 1234, while "1.5" keeps its '.' because
    // only one digit follows.
    bool replaced = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (isThousandsMark(rest, i)) continue;
      if (rest[i] == ',' && !replaced) {
        number.push_back('.');
        replaced = true;
      } else {
        number.push_back(rest[i]);
      }
    }
  }

  auto value = parseDecimal(number);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  double rounded = jsRound(*value * 100) / 100;
  if (!std::isfinite(rounded)) return std::nullopt;
  return rounded;
}

}  // namespace quandel::core
