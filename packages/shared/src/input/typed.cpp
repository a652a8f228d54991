/*
 * Turns German free-typed dates, months and times into "YYYY-MM-DD", "YYYY-MM" or "HH:MM" strings.
 * Each parser lower-cases and trims the text, then tries its accepted forms in a fixed order:
 * fixed words first, then fixed-shape or bare-digit forms, then pieces split by separators and
 * read with Reader. The moment `now` is turned into a local date by berlinLocal. Forms that need
 * today, such as relative words, a missing year or a two-digit year, give no value when `now`
 * cannot be read. Two-digit years pass through typedCentury, and text that matches no form gives
 * no value.
 */
#include "input/typed.hpp"

#include <cstdio>

#include "text/clock.hpp"
#include "text/date_math.hpp"
#include "text/german_names.hpp"
#include "text/utf8.hpp"

namespace quandel::core::input {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An empty view counts as no digits, so an empty remainder never passes as a number.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// Expects digits only. Every caller passes at most four digits, so the int cannot overflow.
int toInt(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// A left-to-right reader over the lower-cased, trimmed text.
struct Reader {
  // Views the lowered string owned by the calling parser, so a Reader must not outlive that
  // string.
  std::string_view s;
  std::size_t pos = 0;

  bool done() const { return pos == s.size(); }
  // spaceAt gives the byte length of a blank at pos, so multi-byte blanks are skipped whole. The
  // loop ends when it gives zero.
  void skipBlanks() {
    while (std::size_t n = spaceAt(s, pos)) pos += n;
  }
  // Between min and max digits (greedy); the digits or empty.
  std::string_view digits(std::size_t min, std::size_t max) {
    // For example, with "1710" and digits(1, 2), this reads "17" and leaves pos at 2. A run
    // shorter than min rewinds pos, so a failed read consumes nothing.
    std::size_t start = pos;
    while (pos < s.size() && pos - start < max && isDigit(s[pos])) ++pos;
    if (pos - start < min) {
      pos = start;
      return {};
    }
    return s.substr(start, pos - start);
  }
  // ".", "/", "-" with blanks around, or blanks alone.
  bool separator() {
    std::size_t start = pos;
    skipBlanks();
    if (pos < s.size() && (s[pos] == '.' || s[pos] == '/' || s[pos] == '-')) {
      ++pos;
      skipBlanks();
      return true;
    }
    // Blanks alone count as a separator only when more text follows them.
    if (pos > start && pos < s.size()) return true;
    // Rewinding lets the caller try another reading from the same place.
    pos = start;
    return false;
  }
};

// Four digits are taken as they are. An empty run means the current year, and other lengths are
// read as two digits through typedCentury. Only the four-digit case works without `now`.
std::optional<int> resolveYear(std::string_view digits, const std::optional<LocalMoment>& local) {
  if (digits.size() == 4) return toInt(digits);
  if (!local) return std::nullopt;
  if (digits.empty()) return local->date.year;
  return typedCentury(toInt(digits), local->date.year);
}

std::optional<std::string> dateOf(int year, int month, int day) { return makeDate(year, month, day); }

std::optional<std::string> monthOf(std::int64_t year, std::int64_t month) {
  // This range keeps "%04d-%02d" to exactly seven characters, well inside buf.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", static_cast<int>(year), static_cast<int>(month));
  return std::string(buf);
}

std::optional<std::string> relativeDay(std::string_view t, const std::optional<LocalMoment>& local) {
  struct Word {
    std::string_view word;
    int offset;
  };
  // "h" also means today, and "übermorgen" is accepted with or without the umlaut. Words must
  // match the whole text.
  static constexpr Word kWords[] = {{"heute", 0},      {"h", 0},           {"morgen", 1},
                                    {"\u00fcbermorgen", 2}, {"uebermorgen", 2}, {"gestern", -1},
                                    {"vorgestern", -2}};
  for (const auto& w : kWords) {
    if (t == w.word) {
      // A known word without a readable `now` gives no value, just like an unknown word.
      if (!local) return std::nullopt;
      // Adds the offset to the local day count, so "morgen" on 31 December gives 1 January of the
      // next year.
      return isoDate(civilFromDays(local->dayNumber + w.offset));
    }
  }
  return std::nullopt;
}

// The month named by a word or its start of at least three letters ("mrz" is März).
int monthFromTypedWord(std::string_view word) {
  // "mrz" is not the start of any month name, even with the umlaut folded, so it needs its own
  // case.
  if (word == "mrz") return 3;
  std::u32string w = toCodePoints(word);
  if (w.size() < 3) return 0;
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    std::u32string name = toCodePoints(lowerCase(kMonthNames[m]));
    std::u32string folded = name;
    // A second copy with ä replaced by a lets "marz" match as well as "märz".
    for (auto& cp : folded) {
      if (cp == 0xE4) cp = U'a';
    }
    // The first entry of kMonthNames whose start equals the typed word wins. Its position plus one
    // is returned.
    if (name.compare(0, w.size(), w) == 0 && w.size() <= name.size()) return static_cast<int>(m) + 1;
    if (folded.compare(0, w.size(), w) == 0 && w.size() <= folded.size()) return static_cast<int>(m) + 1;
  }
  return 0;
}

bool isLetterAt(std::string_view s, std::size_t pos, std::size_t& len) {
  if (pos >= s.size()) return false;
  // decodeAt reads one UTF-8 code point and sets len to its byte length, so the caller can step
  // over multi-byte letters.
  char32_t cp = decodeAt(s, pos, len);
  return (cp >= U'a' && cp <= U'z') || cp == 0xE4 || cp == 0xF6 || cp == 0xFC || cp == 0xDF;
}

}  // namespace

int typedCentury(int twoDigits, int currentYear) {
  // With current year 2025, "26" gives 2026 and "45" gives 2045, since 2045 is not above 2045.
  // "46" gives 1946.
  return 2000 + twoDigits > currentYear + 20 ? 1900 + twoDigits : 2000 + twoDigits;
}

std::optional<std::string> parseTypedDate(std::string_view text, std::string_view now) {
  // `lowered` owns the bytes that `t` and every Reader view.
  std::string lowered = lowerCase(trim(text));
  std::string_view t = lowered;
  if (t.empty()) return std::nullopt;
  const auto local = berlinLocal(now);

  // Relative words are tried first, then ISO dates, "+N", bare digit runs and finally separated
  // pieces.
  if (auto rel = relativeDay(t, local)) return rel;
  if (auto iso = readIsoDate(t)) return isoDate(*iso);

  // "+N" means N days after today. It takes one to three digits and allows blanks after the plus,
  // so on 17 October "+ 3" gives 20 October.
  if (t[0] == '+') {
    Reader r{t, 1};
    r.skipBlanks();
    std::string_view n = r.digits(1, 3);
    if (n.empty() || !r.done() || !local) return std::nullopt;
    return isoDate(civilFromDays(local->dayNumber + toInt(n)));
  }

  // Digit runs are read as DDMM, DDMMYY or DDMMYYYY. "171026" gives day 17, month 10 and year
  // typedCentury(26). Lengths 5 and 7 are rejected.
  if (allDigits(t)) {
    std::optional<int> year;
    if (t.size() == 4) {
      year = resolveYear({}, local);
    } else if (t.size() == 6) {
      year = resolveYear(t.substr(4, 2), local);
    } else if (t.size() == 8) {
      year = resolveYear(t.substr(4, 4), local);
    } else {
      return std::nullopt;
    }
    if (!year) return std::nullopt;
    return dateOf(*year, toInt(t.substr(2, 2)), toInt(t.substr(0, 2)));
  }

  // Day and month separated as in "17.10.", "17/10/2026" or "17 10 26". The year is optional.
  Reader r{t};
  std::string_view day = r.digits(1, 2);
  if (day.empty() || !r.separator()) return std::nullopt;
  std::string_view month = r.digits(1, 2);
  if (month.empty()) return std::nullopt;
  std::string_view yearDigits;
  std::size_t beforeYear = r.pos;
  if (r.separator()) {
    yearDigits = r.digits(2, 4);
    // Three year digits are ambiguous, so the text is rejected.
    if (yearDigits.size() == 3) return std::nullopt;
    // The separator was consumed but no year followed, as with the final dot of "17.10.".
    // Rewinding lets the dot check below consume it.
    if (yearDigits.empty()) r.pos = beforeYear;
  }
  if (r.pos < t.size() && t[r.pos] == '.') ++r.pos;
  if (!r.done()) return std::nullopt;
  auto year = resolveYear(yearDigits, local);
  if (!year) return std::nullopt;
  return dateOf(*year, toInt(month), toInt(day));
}

std::optional<std::string> parseTypedMonth(std::string_view text, std::string_view now) {
  std::string lowered = lowerCase(trim(text));
  std::string_view t = lowered;
  if (t.empty()) return std::nullopt;
  const auto local = berlinLocal(now);

  // Both words mean the current month and need a readable `now`.
  if (t == "heute" || t == "diesen monat") {
    if (!local) return std::nullopt;
    return monthOf(local->date.year, local->date.month);
  }
  // "2026-10" or "2026-1". monthOf rejects month 0 or 13.
  if (t.size() >= 6 && t.size() <= 7 && allDigits(t.substr(0, 4)) && t[4] == '-' &&
      allDigits(t.substr(5)))
    return monthOf(toInt(t.substr(0, 4)), toInt(t.substr(5)));

  std::size_t len = 0;
  // The word form covers "okt", "okt. 26" and "oktober 2026". The month word needs at least three
  // letters.
  if (isLetterAt(t, 0, len)) {
    Reader r{t};
    while (isLetterAt(t, r.pos, len)) r.pos += len;
    int month = monthFromTypedWord(t.substr(0, r.pos));
    if (month == 0) return std::nullopt;
    // An optional abbreviation dot may come before the blanks.
    if (r.pos < t.size() && t[r.pos] == '.') ++r.pos;
    r.skipBlanks();
    // The year may be missing, which means the current year. Four-digit years do not need `now`.
    std::string_view yearDigits = r.digits(2, 4);
    if (yearDigits.size() == 3 || !r.done()) return std::nullopt;
    auto year = resolveYear(yearDigits, local);
    if (!year) return std::nullopt;
    return monthOf(*year, month);
  }

  // MMYY or MMYYYY. For example, "1026" gives month 10 and year typedCentury(26).
  if (allDigits(t)) {
    if (t.size() != 4 && t.size() != 6) return std::nullopt;
    auto year = resolveYear(t.substr(2), local);
    if (!year) return std::nullopt;
    return monthOf(*year, toInt(t.substr(0, 2)));
  }

  Reader r{t};
  std::string_view month = r.digits(1, 2);
  if (month.empty() || !r.separator()) return std::nullopt;
  std::string_view yearDigits = r.digits(2, 4);
  // Unlike the date form, the numeric month form must carry a year, so "10." alone is rejected.
  if (yearDigits.empty() || yearDigits.size() == 3) return std::nullopt;
  if (r.pos < t.size() && t[r.pos] == '.') ++r.pos;
  if (!r.done()) return std::nullopt;
  auto year = resolveYear(yearDigits, local);
  if (!year) return std::nullopt;
  return monthOf(*year, toInt(month));
}

std::optional<std::string> parseTypedTime(std::string_view text, std::string_view now) {
  std::string lowered = lowerCase(trim(text));
  std::string_view t = lowered;
  // Strips "uhr" or a final "h" ("9 uhr", "930h"). An "h" alone leaves empty text, which no branch
  // accepts.
  if (t.size() >= 3 && t.substr(t.size() - 3) == "uhr") {
    t.remove_suffix(3);
  } else if (!t.empty() && t.back() == 'h') {
    t.remove_suffix(1);
  }
  // Trimming again removes the blank left in front of a removed "uhr".
  t = trim(t);
  int hour = -1, minute = -1;
  if (t == "jetzt") {
    auto local = berlinLocal(now);
    if (!local) return std::nullopt;
    hour = local->hour;
    minute = local->minute;
  } else if (allDigits(t)) {
    // One or two digits are whole hours, so "9" gives 09:00.
    if (t.size() <= 2) {
      hour = toInt(t);
      minute = 0;
    } else if (t.size() <= 4) {
      hour = toInt(t.substr(0, t.size() - 2));
      minute = toInt(t.substr(t.size() - 2));
    } else {
      return std::nullopt;
    }
  } else {
    // "9:30", "9.30" and "9,30" are accepted. The hour takes one or two digits and the minutes
    // exactly two.
    std::size_t sep = t.find_first_of(":.,");
    if (sep == std::string_view::npos || sep == 0 || sep > 2) return std::nullopt;
    std::string_view h = t.substr(0, sep), m = t.substr(sep + 1);
    if (!allDigits(h) || m.size() != 2 || !allDigits(m)) return std::nullopt;
    hour = toInt(h);
    minute = toInt(m);
  }
  // The range check rejects readings such as "2460" (hour 24) or "975" (minute 75).
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return std::string(buf);
}

}  // namespace quandel::core::input
