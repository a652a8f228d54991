/*
 * Keeps one process-wide table from exported name to function pointer behind a mutex. find and
 * names first run registerAll, which fills the table through add once via std::call_once. call
 * looks the name up, rejects arguments that are not an array and, when exceptions are enabled,
 * turns a thrown std::exception into an {"error": ...} object.
 */
#include "registry/registry.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "registry/modules.hpp"

namespace quandel::registry {
namespace {

struct Table {
  std::mutex mutex;
  // std::less<> lets find look up a string_view without building a std::string.
  std::map<std::string, Fn, std::less<>> fns;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

bool add(std::string_view name, Fn fn) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.fns.insert_or_assign(std::string(name), fn);
  return true;
}

Fn find(std::string_view name) {
  // Runs before the lock is taken, because registration calls add, which locks the same mutex.
  registerAll();
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.fns.find(name);
  return it == t.fns.end() ? nullptr : it->second;
}

std::vector<std::string> names() {
  registerAll();
  auto& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, fn] : t.fns) out.push_back(name);
  return out;
}

nlohmann::json call(std::string_view name, const nlohmann::json& args) {
  Fn fn = find(name);
  if (fn == nullptr) return {{"error", "unknown function: " + std::string(name)}};
  if (!args.is_array()) return {{"error", "arguments must be an array"}};
#if defined(__cpp_exceptions)
  try {
    return fn(args);
  } catch (const std::exception& e) {
    return {{"error", std::string("failed: ") + e.what()}};
  }
#else
  return fn(args);
#endif
}

void registerAll() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerTextExports();
    registerCalendarExports();
    registerAppearanceExports();
    registerInputExports();
    registerKindsExports();
    registerFilingExports();
  });
}

}  // namespace quandel::registry
