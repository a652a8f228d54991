/*
 * Runs one case-table line against the function registry and compares the answer with the expected
 * value. runCaseLine parses the line, checks that it has fn, args and expect, looks up the
 * function, calls it with the arguments and compares the result using sameJson. It returns no
 * value on success, or a text that names the line's problem or the expected and actual values.
 */
#include "case_compare.hpp"

#include "registry/registry.hpp"

namespace quandel::cases {

using nlohmann::json;

bool sameJson(const json& a, const json& b) {
  // Numbers are compared as doubles before any type check, so integer, unsigned and floating
  // numbers with the same value count as equal.
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!sameJson(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    // With equal sizes and every key of a found in b with an equal value, both objects have the
    // same keys.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !sameJson(it.value(), *other)) return false;
    }
    return true;
  }
  // Strings, booleans and null fall through to plain equality.
  return a == b;
}

std::optional<std::string> runCaseLine(std::string_view line) {
  // Parsing with exceptions turned off returns a discarded value for broken text, so a bad line is
  // reported instead of thrown.
  json c = json::parse(line.begin(), line.end(), nullptr, false);
  if (c.is_discarded() || !c.is_object()) return "unreadable line: " + std::string(line);
  if (!c.contains("fn") || !c["fn"].is_string() || !c.contains("args") || !c["args"].is_array() ||
      !c.contains("expect"))
    return "line needs fn (text), args (array) and expect: " + std::string(line);
  const std::string& fn = c["fn"].get_ref<const std::string&>();
  // An unknown name is reported before any call, with its own message.
  if (registry::find(fn) == nullptr) return "unknown function " + fn;
  json got = registry::call(fn, c["args"]);
  if (sameJson(got, c["expect"])) return std::nullopt;
  return fn + c["args"].dump() + ": expected " + c["expect"].dump() + ", got " + got.dump();
}

}  // namespace quandel::cases
