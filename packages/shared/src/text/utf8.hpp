// Small UTF-8 helpers: code points, simple case mapping for European scripts, white space.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quandel::core {

// Decodes the code point at `pos`; `length` receives the bytes used (1 for a broken sequence,
// which then reads as U+FFFD).
char32_t decodeAt(std::string_view text, std::size_t pos, std::size_t& length);
void appendUtf8(std::string& out, char32_t cp);
std::u32string toCodePoints(std::string_view text);
std::string fromCodePoints(std::u32string_view cps);

// Simple case mapping for Latin, Greek and Cyrillic letters; "ß" upper-cases to "SS".
std::string upperCase(char32_t cp);
char32_t lowerCase(char32_t cp);
std::string lowerCase(std::string_view text);

// White space as JavaScript's \s understands it.
bool isSpace(char32_t cp);
// Bytes taken by a white-space character at `pos`, 0 when there is none.
std::size_t spaceAt(std::string_view text, std::size_t pos);
// Text without leading and trailing white space.
std::string_view trim(std::string_view text);

}  // namespace quandel::core
