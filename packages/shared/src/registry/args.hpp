// Typed access to the JSON argument arrays of exported functions. Every accessor checks the type
// first, so a wrong argument becomes "no value" instead of an exception.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace quandel::registry {

inline const nlohmann::json* arg(const nlohmann::json& args, std::size_t i) {
  if (!args.is_array() || i >= args.size()) return nullptr;
  return &args[i];
}

inline std::optional<std::string_view> argString(const nlohmann::json& args, std::size_t i) {
  const auto* a = arg(args, i);
  if (a == nullptr || !a->is_string()) return std::nullopt;
  return std::string_view(a->get_ref<const std::string&>());
}

inline std::optional<double> argNumber(const nlohmann::json& args, std::size_t i) {
  const auto* a = arg(args, i);
  if (a == nullptr || !a->is_number()) return std::nullopt;
  double v = a->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number within the range of int64; fractions and non-numbers give no value.
inline std::optional<std::int64_t> argInteger(const nlohmann::json& args, std::size_t i) {
  const auto* a = arg(args, i);
  if (a == nullptr || !a->is_number()) return std::nullopt;
  if (a->is_number_integer()) {
    if (a->is_number_unsigned() && a->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return std::nullopt;
    return a->get<std::int64_t>();
  }
  double v = a->get<double>();
  if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

inline nlohmann::json optionalToJson(const std::optional<std::string>& v) {
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

}  // namespace quandel::registry
