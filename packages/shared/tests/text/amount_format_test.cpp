// Formatting and reading amounts must agree: what the app shows, it must read back unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "text/amount.hpp"
#include "text/js_number.hpp"
#include "text/number_format.hpp"

namespace {

using namespace quandel::core;

TEST(Amounts, FormattedEuroReadsBackAsTheSameCents) {
  std::uint32_t seed = 7;
  for (int i = 0; i < 20000; ++i) {
    // A linear congruential step that wraps modulo 2^32; read as int32 it gives negative amounts
    // as well.
    seed = seed * 1664525u + 1013904223u;
    // Every third value is whole cents; the others are divided by 1000, giving fractions of a cent
    // that jsRound then rounds.
    double cents = static_cast<double>(static_cast<std::int32_t>(seed)) / (i % 3 == 0 ? 1 : 1000);
    double euros = jsRound(cents) / 100;
    auto back = parseAmount(formatEuro(euros));
    ASSERT_TRUE(back.has_value()) << formatEuro(euros);
    // The double read back must equal jsRound(cents) / 100 exactly, not merely come close.
    EXPECT_EQ(*back, euros) << formatEuro(euros);
  }
}

TEST(Amounts, JavaScriptRounding) {
  struct Case {
    double in, out;
  };
  // Ties round towards positive infinity (-0.5 to -0, -1.5 to -1, 2.5 to 3), while values just
  // below one half round down.
  const Case cases[] = {{0.5, 1},   {-0.5, -0}, {-1.5, -1},           {2.5, 3},
                        {1.4999999999999998, 1}, {0.49999999999999994, 0}, {-2.6, -3}};
  for (const auto& c : cases) EXPECT_EQ(jsRound(c.in), c.out) << c.in;
  // A negative value that rounds to zero keeps its minus sign.
  EXPECT_TRUE(std::signbit(jsRound(-0.2)));
}

TEST(Amounts, NumberTextsAsJavaScriptWritesThem) {
  struct Case {
    double in;
    const char* out;
  };
  // Exponent notation starts at 1e21 and below 1e-6; 0.000001 is still written out in full.
  const Case cases[] = {{125, "125"},       {0.9, "0.9"},      {1.25, "1.25"},  {1e21, "1e+21"},
                        {123e-9, "1.23e-7"}, {0.000001, "0.000001"}, {-42.5, "-42.5"}, {0.1 + 0.2, "0.30000000000000004"}};
  for (const auto& c : cases) EXPECT_EQ(jsNumberToString(c.in), c.out) << c.in;
}

}  // namespace
