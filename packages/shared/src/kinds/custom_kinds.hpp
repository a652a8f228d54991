// Team-defined kinds: turning the one-line field input into labelled, typed fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::kinds {

struct CustomField {
  std::string label;
  std::string type;  // text, date, money or number
};

inline constexpr std::size_t kMaxCustomFields = 20;
inline constexpr std::size_t kMaxCustomLabel = 80;

// Guesses the type of a new field from its hint (in brackets) and its name.
std::string_view guessFieldType(std::string_view name, std::string_view hint);

// "Beginn (Datum), Kaltmiete (Betrag); Mieter" -> three typed fields, at most twenty.
std::vector<CustomField> parseCustomFields(std::string_view input);

// Recognition words, split like the fields but without a limit.
std::vector<std::string> parseKeywords(std::string_view input);

}  // namespace quandel::core::kinds
