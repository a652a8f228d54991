// Number conversions that behave exactly like the browser's, so native and WebAssembly builds
// answer the same as the web app's own JavaScript would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quandel::core {

// Reads "[-]digits[.digits]" (at least one digit, either side of the point may be empty) the way
// JavaScript's Number() does; anything else, including blanks and exponents, gives no value.
std::optional<double> parseDecimal(std::string_view text);

// Math.round: halves go towards positive infinity, and -0.5 <= x < 0 gives -0.
double jsRound(double x);

// The shortest decimal digits that read back as the same double: value = 0.<digits> x 10^exponent.
// Only for finite values greater than zero.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};
DecimalDigits shortestDigits(double positive);

// String(x) for finite numbers (integers without a fraction, others in shortest form).
std::string jsNumberToString(double x);

}  // namespace quandel::core
