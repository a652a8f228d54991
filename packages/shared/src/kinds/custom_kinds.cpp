/*
 * Turns a one-line list of field definitions into labelled fields and guesses each field's type
 * from keywords. parseCustomFields splits the input with textfold::splitList and peels off an
 * optional bracketed hint. It then cuts the label and asks guessFieldType for a type.
 * guessFieldType folds hint and name into one probe and tests word lists in the order date, money,
 * number, falling back to "text". Keywords reuse the same split without the field limit.
 */
#include "kinds/custom_kinds.hpp"

#include <array>

#include "kinds/text_fold.hpp"

namespace quandel::core::kinds {
namespace {

using textfold::isWordByte;

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Every byte from 0x80 up counts as a letter, so UTF-8 umlauts continue a word while digits and
// punctuation end it.
bool isLetterByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The needle stands as a whole word (no letters or digits on either side).
bool containsWord(std::string_view haystack, std::string_view needle) {
  // The search restarts one byte after each hit. In "abholung ab" the "ab" inside "abholung" fails
  // the end check and the later standalone "ab" matches.
  for (auto pos = haystack.find(needle); pos != std::string_view::npos;
       pos = haystack.find(needle, pos + 1)) {
    bool startOk = pos == 0 || !isWordByte(static_cast<unsigned char>(haystack[pos - 1]));
    std::size_t end = pos + needle.size();
    bool endOk = end == haystack.size() || !isWordByte(static_cast<unsigned char>(haystack[end]));
    if (startOk && endOk) return true;
  }
  return false;
}

// The needle closes a word ("Kaltmiete"), so "Mieter" does not count.
bool endsWord(std::string_view haystack, std::string_view needle) {
  // Only the byte after the hit is checked and the start is free. "kaltmiete" therefore matches,
  // but "mieter" fails because a letter follows.
  for (auto pos = haystack.find(needle); pos != std::string_view::npos;
       pos = haystack.find(needle, pos + 1)) {
    std::size_t end = pos + needle.size();
    if (end == haystack.size() || !isLetterByte(static_cast<unsigned char>(haystack[end]))) {
      return true;
    }
  }
  return false;
}

template <std::size_t N>
bool containsAny(std::string_view haystack, const std::array<std::string_view, N>& needles) {
  // Plain substring search, so "enddatum" matches "datum".
  for (auto needle : needles) {
    if (contains(haystack, needle)) return true;
  }
  return false;
}

constexpr std::array<std::string_view, 5> kDateWords{"datum", "date", "bis", "beginn", "ende"};
constexpr std::array<std::string_view, 5> kMoneyWords{"betrag", "preis", "summe", "€", "euro"};
constexpr std::array<std::string_view, 2> kNumberWords{"anzahl", "zahl"};

}  // namespace

// The hint goes first. The blank between hint and name keeps a word from running across the join.
std::string_view guessFieldType(std::string_view name, std::string_view hint) {
  std::string probe = textfold::fold(hint);
  probe += ' ';
  probe += textfold::fold(name);
  // Date words win over money words. "Mietbeginn (Betrag)" is a date because "beginn" is checked
  // first.
  if (containsAny(probe, kDateWords) || containsWord(probe, "ab")) return "date";
  if (containsAny(probe, kMoneyWords) || endsWord(probe, "miete")) return "money";
  if (containsAny(probe, kNumberWords) || containsWord(probe, "nummer")) return "number";
  return "text";
}

std::vector<CustomField> parseCustomFields(std::string_view input) {
  std::vector<CustomField> fields;
  for (const std::string& part : textfold::splitList(input)) {
    // Stops once twenty fields are kept. Further parts are dropped without notice.
    if (fields.size() == kMaxCustomFields) break;
    std::string_view name = part;
    std::string_view hint;
    auto open = part.find('(');
    // A hint is split off only when the part ends in ")" and has a non-blank name before the first
    // "(". "(Datum)" alone stays whole as the name.
    if (part.back() == ')' && open != std::string::npos) {
      std::string_view before = textfold::trim(std::string_view(part).substr(0, open));
      if (!before.empty()) {
        name = before;
        // The length leaves out both brackets, so "Beginn (Datum)" gives the hint "Datum".
        hint = std::string_view(part).substr(open + 1, part.size() - open - 2);
      }
    }
    // The label is cut to 80 code points, but the type is guessed from the full name.
    fields.push_back({std::string(textfold::cutCodePoints(name, kMaxCustomLabel)),
                      std::string(guessFieldType(name, hint))});
  }
  return fields;
}

std::vector<std::string> parseKeywords(std::string_view input) {
  return textfold::splitList(input);
}

}  // namespace quandel::core::kinds
