/*
 * Splits the input into non-empty lines once, then runs the named core function over every line
 * for the given number of rounds and adds each result into a double checksum. parseAmount adds the
 * amount, or 0 when it is unreadable, and parseDate adds the length of the answered date text.
 * workingDaysYear builds each year's January-to-December range before the loop, so string building
 * is not timed.
 */
#include "registry/bench_batch.hpp"

#include <string>
#include <vector>

#include "calendar/holidays.hpp"
#include "text/amount.hpp"
#include "text/parse_date.hpp"

namespace quandel::registry {
namespace {

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // `<=` lets the segment after the last newline be taken, and empty segments are skipped, so
  // "2024\n\n2025\n" yields two lines that point into `text`.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

double runBenchBatch(std::string_view fn, std::string_view inputs, std::string_view extra, int rounds) {
  const auto items = lines(inputs);
  double sum = 0;
  if (fn == "parseAmount") {
    for (int r = 0; r < rounds; ++r) {
      for (auto item : items) sum += core::parseAmount(item).value_or(0);
    }
  } else if (fn == "parseDate") {
    for (int r = 0; r < rounds; ++r) {
      for (auto item : items) sum += static_cast<double>(core::parseDate(item, extra).value_or("").size());
    }
  } else if (fn == "workingDaysYear") {
    std::vector<std::pair<std::string, std::string>> ranges;
    for (auto year : items) ranges.emplace_back(std::string(year) + "-01-01", std::string(year) + "-12-31");
    for (int r = 0; r < rounds; ++r) {
      for (const auto& [from, to] : ranges)
        sum += static_cast<double>(core::calendar::workingDays(from, to, extra));
    }
  } else {
    return -1;
  }
  return sum;
}

}  // namespace quandel::registry
