// Non-throwing readers for untrusted JSON values. Every accessor checks the type first, so a
// record with missing or odd fields reads as "no value" instead of aborting the module.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quandel::core::json_read {

using nlohmann::json;

// The member `key` of an object, or nullptr when `value` is no object or lacks the member.
inline const json* member(const json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// The string member `key`, or an empty view when absent or not a string.
inline std::string_view text(const json& value, std::string_view key) {
  const json* m = member(value, key);
  if (m == nullptr || !m->is_string()) return {};
  return m->get_ref<const std::string&>();
}

// The string itself, or an empty view when `value` is not a string.
inline std::string_view text(const json& value) {
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>())
                           : std::string_view();
}

// A finite number member, or nothing.
inline std::optional<double> number(const json& value) {
  if (!value.is_number()) return std::nullopt;
  double d = value.get<double>();
  if (d != d || d - d != 0) return std::nullopt;  // NaN or infinite
  return d;
}

inline std::optional<double> number(const json& value, std::string_view key) {
  const json* m = member(value, key);
  return m == nullptr ? std::nullopt : number(*m);
}

inline bool flag(const json& value, std::string_view key) {
  const json* m = member(value, key);
  return m != nullptr && m->is_boolean() && m->get<bool>();
}

// Element `i` of an argument array, or a shared null when out of range.
inline const json& arg(const json& args, std::size_t i) {
  static const json kNull;
  if (!args.is_array() || i >= args.size()) return kNull;
  return args[i];
}

}  // namespace quandel::core::json_read
