/*
 * Finds a date in free text with three hand-written scanners, each trying every start position and
 * returning the leftmost match of its own shape: ISO, numeric German, or a day with a month name.
 * parseDate tries them in that fixed order, so an ISO date anywhere in the text wins over an
 * earlier German one. Only a two-digit year needs the clock: berlinLocal turns `now` into the
 * current year for the century rule. makeDate then builds the answer from the year, month and day
 * that were found.
 */
#include "text/parse_date.hpp"

#include "text/clock.hpp"
#include "text/date_math.hpp"
#include "text/german_names.hpp"
#include "text/utf8.hpp"

namespace quandel::core {
namespace {

bool isDigit(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

// Reads len digits at pos with no checks; every caller passes only positions already tested with
// isDigit.
int number(std::string_view s, std::size_t pos, std::size_t len) {
  int v = 0;
  for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

struct Found {
  int year, month, day;
  // Set for a year that still has to go through expandTwoDigitYear.
  bool twoDigitYear;
};

// Four digits, "-", two digits, "-", two digits.
std::optional<Found> findIso(std::string_view s) {
  // The shape is tested at every offset with no look at the characters around it, so the digits
  // may be part of a longer run.
  for (std::size_t i = 0; i + 10 <= s.size(); ++i) {
    bool ok = s[i + 4] == '-' && s[i + 7] == '-';
    for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) ok = ok && isDigit(s, i + k);
    if (ok) return Found{number(s, i, 4), number(s, i + 5, 2), number(s, i + 8, 2), false};
  }
  return std::nullopt;
}

// One or two digits at pos followed by `next`; tries two digits first, like a greedy pattern.
template <typename Next>
bool digitsThen(std::string_view s, std::size_t pos, int& value, Next next) {
  // len is unsigned: after the pass with 1 it wraps and the loop ends. A one-digit try can only
  // succeed when the following character is not a digit, because `next` then expects the dot
  // there.
  for (std::size_t len = 2; len >= 1; --len) {
    bool ok = isDigit(s, pos) && (len == 1 || isDigit(s, pos + 1));
    if (ok && next(pos + len)) {
      value = number(s, pos, len);
      return true;
    }
  }
  return false;
}

// Day "." [blank] month "." [blank] (four digits | two digits not followed by a digit).
std::optional<Found> findGermanNumeric(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    Found f{0, 0, 0, false};
    bool matched = digitsThen(s, i, f.day, [&](std::size_t p) {
      if (p >= s.size() || s[p] != '.') return false;
      ++p;
      // An optional single blank: try with it first, then without.
      for (std::size_t blank : {spaceAt(s, p), std::size_t{0}}) {
        std::size_t q = p + blank;
        bool ok = digitsThen(s, q, f.month, [&](std::size_t r) {
          if (r >= s.size() || s[r] != '.') return false;
          ++r;
          for (std::size_t blank2 : {spaceAt(s, r), std::size_t{0}}) {
            std::size_t y = r + blank2;
            if (isDigit(s, y) && isDigit(s, y + 1) && isDigit(s, y + 2) && isDigit(s, y + 3)) {
              f.year = number(s, y, 4);
              f.twoDigitYear = false;
              return true;
            }
            // "16.10.260" fails both tests: three digits are not four, and a third digit rules out
            // the two-digit form.
            if (isDigit(s, y) && isDigit(s, y + 1) && !isDigit(s, y + 2)) {
              f.year = number(s, y, 2);
              f.twoDigitYear = true;
              return true;
            }
            if (blank2 == 0) break;
          }
          return false;
        });
        if (ok) return true;
        if (blank == 0) break;
      }
      return false;
    });
    if (matched) return f;
  }
  return std::nullopt;
}

// len receives the byte length of the code point, so the word loop can step over multibyte
// letters.
bool isWordLetterAt(std::string_view s, std::size_t pos, std::size_t& len) {
  if (pos >= s.size()) return false;
  char32_t cp = decodeAt(s, pos, len);
  if ((cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z')) return true;
  switch (cp) {
    case 0xE4: case 0xF6: case 0xFC: case 0xDF: case 0xC4: case 0xD6: case 0xDC: case 0x1E9E:
      return true;
    default:
      return false;
  }
}

// Day "." blanks word blank(s) four digits; the word must name a month.
std::optional<Found> findMonthName(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    Found f{0, 0, 0, false};
    std::string_view word;
    bool matched = digitsThen(s, i, f.day, [&](std::size_t p) {
      if (p >= s.size() || s[p] != '.') return false;
      ++p;
      while (std::size_t n = spaceAt(s, p)) p += n;
      std::size_t start = p, len = 0;
      while (isWordLetterAt(s, p, len)) p += len;
      if (p == start) return false;
      std::size_t afterWord = p;
      while (std::size_t n = spaceAt(s, p)) p += n;
      if (p == afterWord) return false;
      if (!(isDigit(s, p) && isDigit(s, p + 1) && isDigit(s, p + 2) && isDigit(s, p + 3)))
        return false;
      word = s.substr(start, afterWord - start);
      f.year = number(s, p, 4);
      return true;
    });
    // The first day-dot-word-year shape decides: if its word names no month, the search ends with
    // no value instead of trying later positions.
    if (matched) {
      f.month = monthFromWordPrefix(word);
      if (f.month == 0) return std::nullopt;
      return f;
    }
  }
  return std::nullopt;
}

}  // namespace

int expandTwoDigitYear(int twoDigits, int currentYear) {
  // With 2026 as the current year the limit is 46, so 46 gives 2046 and 47 gives 1947.
  return twoDigits > currentYear % 100 + 20 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::optional<std::string> parseDate(std::string_view text, std::string_view now) {
  std::optional<Found> f = findIso(text);
  if (!f) f = findGermanNumeric(text);
  if (!f) f = findMonthName(text);
  if (!f) return std::nullopt;
  if (f->twoDigitYear) {
    auto local = berlinLocal(now);
    // The clock is read only here, so a `now` that cannot be read only matters for two-digit
    // years.
    if (!local) return std::nullopt;
    f->year = expandTwoDigitYear(f->year, local->date.year);
  }
  return makeDate(f->year, f->month, f->day);
}

}  // namespace quandel::core
