// Appearance preferences of a user: normalisation, the page attributes derived from them, the
// accent colours of the device, and the "key=value;..." patches the assistant sends.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::core::appearance {

// The full record with every field valid: anything unreadable takes its default.
nlohmann::json normaliseAppearance(const nlohmann::json& value);

// normaliseAppearance of the stored record with the patch's fields laid over it.
nlohmann::json mergeAppearance(const nlohmann::json& stored, const nlohmann::json& patch);

// The page attributes ("data-theme", ..., "--text-scale", "data-accent"); "none" marks an
// attribute to remove. `env` holds prefersDark, prefersMoreContrast, prefersReducedMotion.
nlohmann::json appearanceAttributes(const nlohmann::json& prefs, const nlohmann::json& env,
                                    const nlohmann::json& accent);

struct Accent {
  std::string_view id;
  std::string_view label;
  std::string_view swatch;
  std::string_view swatchDark;
  std::string_view hint;  // empty when none
};
inline constexpr std::string_view kDefaultAccent = "sonne";
inline constexpr std::string_view kStrongWarningHint =
    "Warnungen bleiben kr\u00e4ftig rot mit wei\u00dfer Schrift.";
inline constexpr std::array<Accent, 10> kAccents = {{
    {"sonne", "Sonne", "#ffd23f", "#ffd23f", ""},
    {"gold", "Sand", "#e9cb6b", "#e9cb6b", ""},
    {"himmel", "Himmel", "#7cc6f6", "#7cc6f6", ""},
    {"tiefblau", "Tiefblau", "#7ea6f4", "#7ea6f4", ""},
    {"indigo", "Indigo", "#9aa2ff", "#9aa2ff", ""},
    {"lavendel", "Lavendel", "#bdaef6", "#bdaef6", ""},
    {"flieder", "Flieder", "#d4a3f0", "#d4a3f0", ""},
    {"beere", "Beere", "#f190cb", "#f190cb", ""},
    {"rose", "Rose", "#f8a5bf", "#f8a5bf", kStrongWarningHint},
    {"kirsche", "Kirsche", "#f4848f", "#f4848f", kStrongWarningHint},
}};

// The accent id when the value is one of the ten, else the default "sonne".
std::string normaliseAccent(const nlohmann::json& value);

// "theme=dark;textScale=125" -> {"theme": "dark", "textScale": 125}. No value for an empty text
// or when any pair is invalid (the whole patch is rejected).
std::optional<nlohmann::json> parseAppearancePatch(std::string_view text);

// The patch as "key=value" pairs joined by ";", in field order; fields with an invalid value and
// unknown keys are left out, so the text always reads back as the same patch.
std::string writeAppearancePatch(const nlohmann::json& patch);

}  // namespace quandel::core::appearance
