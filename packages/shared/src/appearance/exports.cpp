// Exported appearance rules, shared by the web app's store, its boot script tests and the server.
#include "appearance/prefs.hpp"
#include "registry/args.hpp"
#include "registry/modules.hpp"
#include "registry/registry.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
namespace ap = quandel::core::appearance;

// Returns the argument at i, or a shared null when arg gives none; the function-local static lives
// for the whole program, so the returned reference stays valid.
const json& argOrNull(const json& args, std::size_t i) {
  static const json kNull;
  const json* a = arg(args, i);
  return a ? *a : kNull;
}

}  // namespace

// Each add binds an exported name to a lambda that receives the call's argument array and returns
// JSON.
void registerAppearanceExports() {
  add("normaliseAppearance", [](const json& a) -> json { return ap::normaliseAppearance(argOrNull(a, 0)); });
  add("mergeAppearance", [](const json& a) -> json {
    return ap::mergeAppearance(argOrNull(a, 0), argOrNull(a, 1));
  });
  add("appearanceAttributes", [](const json& a) -> json {
    return ap::appearanceAttributes(argOrNull(a, 0), argOrNull(a, 1), argOrNull(a, 2));
  });
  add("normaliseAccent", [](const json& a) -> json { return ap::normaliseAccent(argOrNull(a, 0)); });
  // Ignores its arguments and lists kAccents in table order.
  add("accentColours", [](const json&) -> json {
    json out = json::array();
    for (const auto& c : ap::kAccents) {
      json entry = {{"id", c.id}, {"label", c.label}, {"swatch", c.swatch}, {"swatchDark", c.swatchDark}};
      // An empty hint is sent as null rather than as an empty string.
      entry["hint"] = c.hint.empty() ? json(nullptr) : json(c.hint);
      out.push_back(entry);
    }
    return out;
  });
  add("parseAppearancePatch", [](const json& a) -> json {
    // When argString gives no text, the answer is null before any parsing.
    auto text = argString(a, 0);
    if (!text) return nullptr;
    auto patch = ap::parseAppearancePatch(*text);
    // A rejected patch also answers null, so callers see one failure value.
    return patch ? *patch : json(nullptr);
  });
  add("writeAppearancePatch", [](const json& a) -> json { return ap::writeAppearancePatch(argOrNull(a, 0)); });
}

}  // namespace quandel::registry
