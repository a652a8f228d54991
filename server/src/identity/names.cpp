/*
 * Normalises login strings, checks their shape, and turns display names into ASCII slugs and
 * login-name parts. normaliseLogin trims and lower-cases each byte. isEmail is only a structural
 * check. classifyLogin sorts a normalised string into email, company (one or two dots), legacy (no
 * dots) or invalid. slugify and words both build on asciiFold, which keeps lower-cased ASCII,
 * writes out the listed two-byte letters as digraphs and drops every other byte from 0x80 up.
 */
#include "identity/names.hpp"

#include <cctype>
#include <vector>

namespace quandel::identity {

static std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string normaliseLogin(std::string_view raw) {
  std::string out(trim(raw));
  // Lower-cases byte by byte after trimming; the stored form and every lookup both use this
  // result.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isEmail(std::string_view s) {
  if (s.empty() || s.size() > 200) return false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) return false;
  }
  auto at = s.find('@');
  if (at == 0 || at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  auto domain = s.substr(at + 1);
  auto dot = domain.rfind('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

static bool loginChars(std::string_view s) {
  // 3 to 40 bytes, starting with a lower-case letter, followed only by lower-case letters, digits,
  // '.', '_' and '-'.
  if (s.size() < 3 || s.size() > 40 || !std::islower(static_cast<unsigned char>(s.front()))) {
    return false;
  }
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::islower(u) || std::isdigit(u) || c == '.' || c == '_' || c == '-')) return false;
  }
  return true;
}

LoginForm classifyLogin(std::string_view s) {
  if (isEmail(s)) return LoginForm::email;
  if (!loginChars(s)) return LoginForm::invalid;
  std::size_t dots = 0;
  std::size_t start = 0;
  // Running to i == size closes the last part. An empty part rejects double or trailing dots, e.g.
  // "acme..anna" or "acme.".
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (i == start) return LoginForm::invalid;  // empty part
      if (i < s.size()) ++dots;
      start = i + 1;
    }
  }
  // Example: "anna" → legacy, "acme.anna.schmidt" (2 dots) → company, "a.b.c.d" (3 dots) →
  // invalid.
  if (dots == 0) return LoginForm::legacy;
  return dots <= 2 ? LoginForm::company : LoginForm::invalid;
}

// Spells out the German letters in UTF-8 and drops every other non-ASCII byte.
static std::string asciiFold(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The i + 1 check keeps a lead byte at the very end from reading past the input; such a byte
    // is dropped below.
    if (c == 0xC3 && i + 1 < s.size()) {
      switch (static_cast<unsigned char>(s[i + 1])) {
        case 0xA4:
        case 0x84:
          out += "ae";
          ++i;
          continue;
        case 0xB6:
        case 0x96:
          out += "oe";
          ++i;
          continue;
        case 0xBC:
        case 0x9C:
          out += "ue";
          ++i;
          continue;
        case 0x9F:
          out += "ss";
          ++i;
          continue;
        default:
          break;
      }
    }
    // A lead byte without a listed partner falls through to here and is dropped, along with its
    // continuation byte.
    if (c < 0x80) out += static_cast<char>(std::tolower(c));
  }
  return out;
}

std::string slugify(std::string_view name) {
  std::string out;
  // Any run of non-alphanumeric characters becomes a single hyphen, and no hyphen is written
  // before the first letter or digit.
  for (char c : asciiFold(name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // Trailing hyphens are stripped a second time because the cut at 40 can end on one.
  if (out.size() > 40) out.resize(40);
  while (!out.empty() && out.back() == '-') out.pop_back();
  // Example: "123 GmbH" becomes "123-gmbh", then "firma123-gmbh"; a name with no letters or digits
  // becomes "firma".
  if (out.empty() || !std::isalpha(static_cast<unsigned char>(out.front()))) out = "firma" + out;
  return out;
}

static std::vector<std::string> words(std::string_view name) {
  std::vector<std::string> out;
  std::string current;
  // The extra space makes sure the last word is flushed into the list.
  for (char c : asciiFold(name) + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      current += c;
    } else if (!current.empty()) {
      out.push_back(current);
      current.clear();
    }
  }
  return out;
}

std::string personLoginPart(std::string_view name) {
  auto w = words(name);
  // A name with no ASCII letters or digits left after folding gives "person"; a single word such
  // as "Anna" gives "anna".
  if (w.empty()) return "person";
  return w.size() == 1 ? w.front() : w.front() + "." + w.back();
}

std::string firstName(std::string_view name) {
  auto t = trim(name);
  // Splits only at the first plain space after trimming: "  Anna Schmidt " → "Anna"; a name with
  // no space is returned whole.
  auto space = t.find(' ');
  return std::string(space == std::string_view::npos ? t : t.substr(0, space));
}

}  // namespace quandel::identity
