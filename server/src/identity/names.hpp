// Rules for the names people sign in with and for the slugs of companies.
#pragma once

#include <string>
#include <string_view>

namespace quandel::identity {

// Trimmed and lower-cased (ASCII), the form every login name and e-mail is stored and looked up in.
std::string normaliseLogin(std::string_view raw);

enum class LoginForm { email, company, legacy, invalid };
LoginForm classifyLogin(std::string_view normalised);
bool isEmail(std::string_view normalised);

// Lower-case ASCII letters, digits and hyphens; German umlauts spelled out ("Müller & Söhne" →
// "mueller-soehne"). Never empty.
std::string slugify(std::string_view name);
// The login-name part for a person's name: lower-case letters and digits of the first and last word
// joined by a dot ("Anna Maria Schmidt" → "anna.schmidt").
std::string personLoginPart(std::string_view name);
std::string firstName(std::string_view name);

}  // namespace quandel::identity
