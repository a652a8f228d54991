// Case folding and small text utilities for German text in UTF-8, independent of any locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quandel::core::textfold {

// Lower-cases ASCII letters and the upper-case letters of Latin-1 (Ä, Ö, Ü, É, ...).
std::string fold(std::string_view text);
// The same in place, from byte `from` on.
void foldInPlace(std::string& text, std::size_t from = 0);

// Strips ASCII white space and no-break spaces at both ends.
std::string_view trim(std::string_view text);

// Cuts text to at most `limit` code points without splitting a character.
std::string_view cutCodePoints(std::string_view text, std::size_t limit);

// Counts the code points of UTF-8 text.
std::size_t codePoints(std::string_view text);

// Splits at commas, semicolons and line breaks, trims every part and drops empty parts.
std::vector<std::string> splitList(std::string_view text);

bool isSpace(unsigned char c);
bool isWordByte(unsigned char c);  // letters, digits and any byte of a multi-byte character

}  // namespace quandel::core::textfold
