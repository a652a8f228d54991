#include "text/js_number.hpp"

#include <cmath>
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
  std::string copy(text);  // strtod needs a terminated buffer; the C locale reads '.'
  return std::strtod(copy.c_str(), nullptr);
}

double jsRound(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  double r = (x - f >= 0.5) ? f + 1.0 : f;  // x - floor(x) is exact for every double
  if (r == 0.0 && std::signbit(x)) return -0.0;
  return r;
}

DecimalDigits shortestDigits(double positive) {
  char buf[64];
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
  out.exponent = std::atoi(p + 1) + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

std::string jsNumberToString(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  if (x == 0) return "0";
  std::string sign = x < 0 ? "-" : "";
  DecimalDigits d = shortestDigits(std::fabs(x));
  int k = static_cast<int>(d.digits.size());
  int n = d.exponent;
  if (k <= n && n <= 21) return sign + d.digits + std::string(n - k, '0');
  if (0 < n && n <= 21) return sign + d.digits.substr(0, n) + "." + d.digits.substr(n);
  if (-6 < n && n <= 0) return sign + "0." + std::string(-n, '0') + d.digits;
  std::string mantissa = d.digits.substr(0, 1);
  if (k > 1) mantissa += "." + d.digits.substr(1);
  int e = n - 1;
  return sign + mantissa + "e" + (e >= 0 ? "+" : "-") + std::to_string(std::abs(e));
}

}  // namespace quandel::core
