/*
 * Checks appearance preferences against a fixed table of ten fields, each a choice list, a boolean
 * or a text scale limited to fixed steps. normaliseAppearance builds a complete record by passing
 * each table field to normaliseField, which replaces missing or bad values with defaults.
 * mergeAppearance lays a patch over the stored record and normalises the result, and
 * appearanceAttributes turns a normalised record plus environment flags into page attributes.
 * Patch text is read strictly by parseAppearancePatch through parsePatchValue.
 * writeAppearancePatch writes only values that isValidValue accepts, using the same exact rules
 * for choices, booleans and scale steps.
 */
#include "appearance/prefs.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "text/js_number.hpp"

namespace quandel::core::appearance {
namespace {

using nlohmann::json;

// Selects the branch taken in normaliseField, isValidValue and parsePatchValue.
enum class Kind { Choice, Boolean, Scale };

struct Field {
  std::string_view key;
  Kind kind;
  std::vector<std::string_view> choices;  // Choice: allowed values, first is the default
};

// Table order sets the pair order in writeAppearancePatch output.
const std::vector<Field>& fields() {
  static const std::vector<Field> kFields = {
      {"theme", Kind::Choice, {"system", "light", "dark"}},
      {"contrast", Kind::Choice, {"system", "normal", "more"}},
      {"textScale", Kind::Scale, {}},
      {"motion", Kind::Choice, {"system", "reduce"}},
      {"underlineLinks", Kind::Boolean, {}},
      {"strongFocus", Kind::Boolean, {}},
      {"largeTargets", Kind::Boolean, {}},
      {"easyReading", Kind::Boolean, {}},
      {"plainLanguage", Kind::Boolean, {}},
      {"answerLength", Kind::Choice, {"normal", "kurz", "ausfuehrlich"}},
  };
  return kFields;
}

// The only textScale values that are kept, in percent; any other number is snapped to one of them.
constexpr std::array<int, 5> kScaleSteps = {90, 100, 110, 125, 150};
constexpr int kDefaultScale = 100;

const Field* findField(std::string_view key) {
  for (const auto& f : fields()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

bool isChoice(const Field& f, std::string_view value) {
  for (auto c : f.choices) {
    if (c == value) return true;
  }
  return false;
}

// Start from 100 and move to a step only when it is strictly nearer.
int snapScale(double v) {
  // Example: for 117.5, 110 and 125 are both 7.5 away; 110 wins because 125 is not strictly
  // nearer. Any value past 137.5 ends on 150, and anything below 95 ends on 90.
  int best = kDefaultScale;
  for (int step : kScaleSteps) {
    if (std::fabs(v - step) < std::fabs(v - best)) best = step;
  }
  return best;
}

// A null value pointer means the key was absent. Choices keep only listed strings. Booleans keep
// only real booleans, so the string "true" becomes false. Any finite number is snapped to a scale
// step.
json normaliseField(const Field& f, const json* value) {
  switch (f.kind) {
    case Kind::Choice:
      if (value && value->is_string() && isChoice(f, value->get_ref<const std::string&>())) return *value;
      return std::string(f.choices.front());
    case Kind::Boolean:
      return value && value->is_boolean() ? *value : json(false);
    case Kind::Scale:
      if (value && value->is_number()) {
        double v = value->get<double>();
        if (std::isfinite(v)) return snapScale(v);
      }
      return kDefaultScale;
  }
  return nullptr;
}

// Stricter than normaliseField: a scale must already equal a step, so 120 is refused here even
// though normaliseField would snap it to 125.
bool isValidValue(const Field& f, const json& value) {
  switch (f.kind) {
    case Kind::Choice:
      return value.is_string() && isChoice(f, value.get_ref<const std::string&>());
    case Kind::Boolean:
      return value.is_boolean();
    case Kind::Scale:
      if (!value.is_number()) return false;
      for (int step : kScaleSteps) {
        if (value.get<double>() == step) return true;
      }
      return false;
  }
  return false;
}

// Matching is exact and case-sensitive: "True" and "Dark" are refused.
std::optional<json> parsePatchValue(const Field& f, std::string_view text) {
  switch (f.kind) {
    case Kind::Choice:
      if (isChoice(f, text)) return json(std::string(text));
      return std::nullopt;
    case Kind::Boolean:
      if (text == "true") return json(true);
      if (text == "false") return json(false);
      return std::nullopt;
    case Kind::Scale: {
      auto v = parseDecimal(text);
      if (!v) return std::nullopt;
      for (int step : kScaleSteps) {
        if (*v == step) return json(step);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Only called after isValidValue has passed, so the value is a string, a boolean or a number.
std::string valueText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return jsNumberToString(value.get<double>());
}

// True only when env is an object whose key holds boolean true; a missing key, a non-boolean or a
// non-object env all count as false.
bool flag(const json& env, const char* key) {
  return env.is_object() && env.contains(key) && env[key].is_boolean() && env[key].get<bool>();
}

}  // namespace

// Input that is not an object gives all defaults. Keys outside the table are dropped.
json normaliseAppearance(const json& value) {
  json out = json::object();
  bool readable = value.is_object();
  for (const auto& f : fields()) {
    const json* v = nullptr;
    if (readable) {
      auto it = value.find(std::string(f.key));
      if (it != value.end()) v = &*it;
    }
    out[std::string(f.key)] = normaliseField(f, v);
  }
  return out;
}

// The patch overwrites keys one by one, including invalid values, and normalising then resets
// those values. Example: stored theme "dark" plus patch theme "blue" gives theme "system".
json mergeAppearance(const json& stored, const json& patch) {
  json merged = stored.is_object() ? stored : json::object();
  if (patch.is_object()) {
    for (auto it = patch.begin(); it != patch.end(); ++it) merged[it.key()] = it.value();
  }
  return normaliseAppearance(merged);
}

json appearanceAttributes(const json& prefsValue, const json& env, const json& accent) {
  json p = normaliseAppearance(prefsValue);
  auto is = [&](const char* key, const char* value) { return p[key].get<std::string>() == value; };
  // "system" choices follow the environment flag; an explicit choice ignores it.
  bool dark = is("theme", "dark") || (is("theme", "system") && flag(env, "prefersDark"));
  bool more = is("contrast", "more") || (is("contrast", "system") && flag(env, "prefersMoreContrast"));
  // Motion has no explicit "off": either the stored choice or the environment can turn on reduced
  // motion.
  bool reduce = is("motion", "reduce") || flag(env, "prefersReducedMotion");
  std::string accentId = normaliseAccent(accent);
  // plainLanguage and answerLength produce no attribute; textScale 125 becomes "--text-scale"
  // "1.25".
  return {
      {"data-theme", dark ? "dark" : "light"},
      {"data-contrast", more ? "more" : "none"},
      {"data-motion", reduce ? "reduce" : "none"},
      {"data-links", p["underlineLinks"].get<bool>() ? "underline" : "none"},
      {"data-focus", p["strongFocus"].get<bool>() ? "strong" : "none"},
      {"data-targets", p["largeTargets"].get<bool>() ? "large" : "none"},
      {"data-reading", p["easyReading"].get<bool>() ? "easy" : "none"},
      {"--text-scale", jsNumberToString(p["textScale"].get<double>() / 100)},
      {"data-accent", accentId == kDefaultAccent ? std::string("none") : accentId},
  };
}

// Id matching is exact and case-sensitive; non-strings fall back to the default.
std::string normaliseAccent(const json& value) {
  if (value.is_string()) {
    for (const auto& a : kAccents) {
      if (a.id == value.get_ref<const std::string&>()) return std::string(a.id);
    }
  }
  return std::string(kDefaultAccent);
}

// Splits on ';' and each pair at its first '='. One bad pair rejects the whole patch, including an
// empty segment from a trailing ';'. A repeated key keeps its last value, so
// "theme=dark;theme=light" gives light.
std::optional<json> parseAppearancePatch(std::string_view text) {
  if (text.empty()) return std::nullopt;
  json patch = json::object();
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string_view pair = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    std::size_t eq = pair.find('=');
    // eq == 0 refuses a pair with an empty key such as "=dark".
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    const Field* f = findField(pair.substr(0, eq));
    if (f == nullptr) return std::nullopt;
    auto value = parsePatchValue(*f, pair.substr(eq + 1));
    if (!value) return std::nullopt;
    patch[std::string(f->key)] = *value;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return patch;
}

// A non-object, or an object with no valid known field, gives the empty text.
std::string writeAppearancePatch(const json& patch) {
  std::string out;
  if (!patch.is_object()) return out;
  for (const auto& f : fields()) {
    auto it = patch.find(std::string(f.key));
    if (it == patch.end() || !isValidValue(f, *it)) continue;
    // The separator goes before every pair except the first, so the text has no leading or
    // trailing ';'.
    if (!out.empty()) out += ';';
    out.append(f.key).append("=").append(valueText(*it));
  }
  return out;
}

}  // namespace quandel::core::appearance
