/*
 * Number helpers that follow JavaScript. parseDecimal reads an optional '-', then digits with at
 * most one '.'. jsRound rounds halves toward plus infinity like Math.round. jsNumberToString
 * prints the shortest round-tripping digits from shortestDigits in the layout of
 * Number.prototype.toString.
 */
#include "text/js_number.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quandel::core {

std::optional<double> parseDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // Fast path: up to 15 significant digits and an exact power of ten give a correctly rounded
  // result with one division.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits <= 15) {
    std::uint64_t mantissa = 0;
    std::size_t fraction = 0;
    bool afterPoint = false;
    for (char c : text) {
      if (c == '.') {
        afterPoint = true;
      } else if (c != '-') {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (afterPoint) ++fraction;
      }
    }
    // A mantissa below 10^15 and a power of ten up to 10^15 are both exact doubles, so the single
    // division rounds once: "12.50" gives 1250 / 100 = 12.5.
    double v = static_cast<double>(mantissa) / kPow10[fraction];
    return text[0] == '-' ? -v : v;
  }
  std::string copy(text);  // strtod needs a terminated buffer; the C locale reads '.'
  return std::strtod(copy.c_str(), nullptr);
}

double jsRound(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  // Halves go up, so 2.5 gives 3 and -2.5 gives -2, and -0.4 gives -0 as in JavaScript.
  double r = (x - f >= 0.5) ? f + 1.0 : f;  // x - floor(x) is exact for every double
  if (r == 0.0 && std::signbit(x)) return -0.0;
  return r;
}

DecimalDigits shortestDigits(double positive) {
  char buf[64];
  // Tries 1 to 17 significant digits and stops at the first that reads back as the same double; 17
  // digits round-trip any double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, positive);
    if (precision == 17 || std::strtod(buf, nullptr) == positive) break;
  }
  // buf holds d.ddddde[+-]XX
  DecimalDigits out;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') out.digits.push_back(*p);
  }
  // exponent is the place of the decimal point after the leading digit: 1234.5 prints as
  // 1.2345e+03, giving digits "12345" and exponent 4.
  out.exponent = std::atoi(p + 1) + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

std::string jsNumberToString(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0) return "0";
  // Built by appending only: GCC 12 reports a false -Wrestrict on chained string additions.
  std::string out;
  if (x < 0) out.push_back('-');
  DecimalDigits d = shortestDigits(std::fabs(x));
  const std::size_t k = d.digits.size();
  const int n = d.exponent;
  // 1234.5 (k 5, n 4) takes the second branch and gives "1234.5", 0.001 (n -2) becomes "0.001",
  // and 1e21 (n 22) falls to exponent form "1e+21".
  if (static_cast<int>(k) <= n && n <= 21) {
    out.append(d.digits).append(static_cast<std::size_t>(n) - k, '0');
  } else if (0 < n && n <= 21) {
    out.append(d.digits, 0, static_cast<std::size_t>(n)).push_back('.');
    out.append(d.digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.").append(static_cast<std::size_t>(-n), '0').append(d.digits);
  } else {
    out.push_back(d.digits[0]);
    if (k > 1) out.append(".").append(d.digits, 1);
    const int e = n - 1;
    out.append(e >= 0 ? "e+" : "e-").append(std::to_string(e >= 0 ? e : -e));
  }
  return out;
}

}  // namespace quandel::core
