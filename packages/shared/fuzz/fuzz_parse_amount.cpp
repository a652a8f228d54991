// Amount reading over arbitrary bytes: never crashes, answers a finite number rounded to cents.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/amount.hpp"
#include "text/number_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v = quandel::core::parseAmount(text);
  if (v) {
    if (!std::isfinite(*v)) std::abort();
    // The shown text of any read amount reads back as the same amount.
    auto back = quandel::core::parseAmount(quandel::core::formatEuro(*v));
    if (std::fabs(*v) < 1e13 && (!back || *back != *v)) std::abort();
  }
  return 0;
}
