// The client shows a server message only when it reads as German; the same check for our tests.
#pragma once

#include <algorithm>
#include <string>

namespace quandel::testing {

// Any umlaut or ß anywhere answers true at once. Otherwise the text is lower-cased byte by byte
// and split into runs, each run compared whole against the word list.
inline bool looksGerman(const std::string& text) {
  for (const char* umlaut : {"ä", "ö", "ü", "ß", "Ä", "Ö", "Ü"}) {
    if (text.find(umlaut) != std::string::npos) return true;
  }
  static const char* words[] = {"nicht", "bitte", "oder", "und", "der", "die", "das", "ist",
                                "sind", "kein", "keine", "fehlt", "fehler", "zu", "ein", "eine",
                                "dem", "den", "wurde", "konnte", "kann", "für", "von", "mit",
                                "dokument", "datei", "passwort", "anmeldung", "gefunden",
                                "ungültig", "erforderlich", "zugriff", "sitzung"};
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string word;
  auto check = [&] {
    bool hit = std::any_of(std::begin(words), std::end(words),
                           [&](const char* w) { return word == w; });
    word.clear();
    return hit;
  };
  for (char c : lower) {
    // Bytes with the high bit set stay inside a word, so a UTF-8 letter does not split it; only
    // ASCII letters are lower-cased.
    if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80)) {
      word.push_back(c);
    } else if (check()) {
      return true;
    }
  }
  // The last run has no delimiter after it, so it is checked here; an empty text gives false.
  return check();
}

}  // namespace quandel::testing
