/*
 * Builds German date texts. formatDate only reorders the first ten characters of text shaped like
 * an ISO date and does not check that the day is real. longDate goes through readIsoDate and the
 * weekday and month name tables.
 */
#include "text/date_format.hpp"

#include <cstdio>

#include "text/german_names.hpp"

namespace quandel::core {
namespace {

constexpr const char* kDash = "\u2013";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string germanDate(Ymd date) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
  return buf;
}

std::string formatDate(std::optional<std::string_view> iso) {
  if (!iso || iso->empty()) return kDash;
  std::string_view head = iso->substr(0, 10);
  bool shaped = head.size() == 10 && head[4] == '-' && head[7] == '-';
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) shaped = shaped && isDigit(head[i]);
  // Text not shaped like YYYY-MM-DD, such as a free-typed date, is answered as given.
  if (!shaped) return std::string(*iso);
  std::string out;
  out.append(head.substr(8, 2)).append(".").append(head.substr(5, 2)).append(".").append(head.substr(0, 4));
  return out;
}

std::string longDate(std::string_view iso) {
  auto d = readIsoDate(iso.substr(0, 10));
  if (!d) return kDash;
  std::string out(kWeekdayNames[weekday(daysFromCivil(*d))]);
  out += ", " + std::to_string(d->day) + ". ";
  out += kMonthNames[d->month - 1];
  return out;
}

}  // namespace quandel::core
