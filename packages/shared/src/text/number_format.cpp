/*
 * Formats doubles as German decimal text by working on decimal digit strings rather than on the
 * double itself. shortestDigits supplies the digits and exponent, and formatGermanDecimal places
 * the decimal point from them. It then rounds the fraction at maxFraction as text, trims or pads
 * it to minFraction and groups the integer part. formatEuro and formatNumber return the dash for
 * absent or not-a-number input and fix the fraction limits.
 */
#include "text/number_format.hpp"

#include <cmath>

#include "text/js_number.hpp"

namespace quandel::core {
namespace {

constexpr const char* kDash = "\u2013";

// Adds one unit at the last position of a digit string; answers true when it carries over the front.
bool incrementDigits(std::string& digits) {
  // Walks back from the last digit, turning each 9 into 0 and carrying. An empty string returns
  // true at once, so with maxFraction 0 a rounded-up fraction hands its carry straight to the
  // integer part.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

std::string groupThousands(const std::string& integer) {
  std::string out;
  std::size_t n = integer.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A dot goes before each position whose remaining length is a multiple of three, so "1234567"
    // becomes "1.234.567".
    if (i > 0 && (n - i) % 3 == 0) out.push_back('.');
    out.push_back(integer[i]);
  }
  return out;
}

}  // namespace

std::string formatGermanDecimal(double value, int minFraction, int maxFraction) {
  if (std::isnan(value)) return kDash;
  // Built by appending only: GCC 12 reports a false -Wrestrict on chained string additions.
  std::string out = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return out.append("\u221e");

  std::string integer = "0";
  std::string fraction;
  double magnitude = std::fabs(value);
  if (magnitude != 0) {
    DecimalDigits d = shortestDigits(magnitude);
    if (d.exponent > 0) {
      std::size_t e = static_cast<std::size_t>(d.exponent);
      integer = d.digits.size() >= e ? d.digits.substr(0, e)
                                     : d.digits + std::string(e - d.digits.size(), '0');
      fraction = d.digits.size() > e ? d.digits.substr(e) : "";
    } else {
      // 0.05 has digits "5" and exponent -1, so one zero goes in front: the fraction is "05" and
      // the integer stays "0".
      fraction = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
    }
  }

  std::size_t keep = static_cast<std::size_t>(maxFraction);
  if (fraction.size() > keep) {
    bool roundUp = fraction[keep] >= '5';
    fraction.resize(keep);
    // Example with maxFraction 2: 999.996 gives integer "999" and fraction "996". The third digit
    // rounds up, "99" carries to "00", and the integer carries over its front as well, ending as
    // "1000".
    if (roundUp && incrementDigits(fraction) && incrementDigits(integer)) {
      integer.push_back('0');  // all nines became zeros: 999 -> 1000
      integer[0] = '1';
    }
  }
  // Trailing zeros are removed only down to minFraction, so formatNumber drops ",00" while
  // formatEuro keeps it.
  while (fraction.size() > static_cast<std::size_t>(minFraction) && !fraction.empty() &&
         fraction.back() == '0')
    fraction.pop_back();
  while (fraction.size() < static_cast<std::size_t>(minFraction)) fraction.push_back('0');

  out.append(groupThousands(integer));
  if (!fraction.empty()) out.append(",").append(fraction);
  return out;
}

std::string formatEuro(std::optional<double> amount) {
  if (!amount || std::isnan(*amount)) return kDash;
  return formatGermanDecimal(*amount, 2, 2).append("\u00a0\u20ac");
}

std::string formatNumber(std::optional<double> value) {
  if (!value || std::isnan(*value)) return kDash;
  return formatGermanDecimal(*value, 0, 2);
}

}  // namespace quandel::core
