// Exported text helpers: German amounts, dates, periods and names.
#include "registry/args.hpp"
#include "registry/modules.hpp"
#include "registry/registry.hpp"
#include "text/amount.hpp"
#include "text/clock.hpp"
#include "text/date_format.hpp"
#include "text/date_math.hpp"
#include "text/initials.hpp"
#include "text/js_number.hpp"
#include "text/number_format.hpp"
#include "text/parse_date.hpp"
#include "text/period.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
namespace core = quandel::core;

// When argument i gives no string, the reference moment is passed on as empty text.
std::string_view nowArg(const json& args, std::size_t i) { return argString(args, i).value_or(""); }

// A text argument goes through core::parseAmount, and a number is only rounded to cents, so
// 3.14159 becomes 3.14. Any other argument, or a result that is unreadable or not finite, answers
// null.
json parseAmountFn(const json& args) {
  if (auto text = argString(args, 0)) {
    auto v = core::parseAmount(*text);
    return v ? json(*v) : json(nullptr);
  }
  if (auto number = argNumber(args, 0)) {
    double rounded = core::jsRound(*number * 100) / 100;
    return std::isfinite(rounded) ? json(rounded) : json(nullptr);
  }
  return nullptr;
}

json periodToJson(const std::optional<core::Period>& p) {
  if (!p) return nullptr;
  return {{"from", p->from}, {"to", p->to}, {"label", p->label}};
}

}  // namespace

// Most lambdas answer null when a needed argument is absent or the core call has no value.
// formatEuro, formatNumber and formatDate hand their argument on as read, and longDate and
// initials fall back to empty text.
void registerTextExports() {
  add("formatEuro", [](const json& a) -> json { return core::formatEuro(argNumber(a, 0)); });
  add("formatNumber", [](const json& a) -> json { return core::formatNumber(argNumber(a, 0)); });
  add("formatDate", [](const json& a) -> json { return core::formatDate(argString(a, 0)); });
  add("longDate", [](const json& a) -> json { return core::longDate(argString(a, 0).value_or("")); });
  add("parseAmount", parseAmountFn);
  add("parseDate", [](const json& a) -> json {
    auto text = argString(a, 0);
    return text ? optionalToJson(core::parseDate(*text, nowArg(a, 1))) : json(nullptr);
  });
  add("makeDate", [](const json& a) -> json {
    auto y = argInteger(a, 0), m = argInteger(a, 1), d = argInteger(a, 2);
    return (y && m && d) ? optionalToJson(core::makeDate(*y, *m, *d)) : json(nullptr);
  });
  add("dayDiff", [](const json& a) -> json {
    auto x = argString(a, 0), y = argString(a, 1);
    if (!x || !y) return nullptr;
    auto d = core::dayDiff(*x, *y);
    return d ? json(*d) : json(nullptr);
  });
  add("addDays", [](const json& a) -> json {
    auto date = argString(a, 0);
    auto n = argInteger(a, 1);
    return (date && n) ? optionalToJson(core::addDays(*date, *n)) : json(nullptr);
  });
  // An unreadable or missing reference moment gives today no value, which is answered as null.
  add("today", [](const json& a) -> json { return optionalToJson(core::today(nowArg(a, 0))); });
  add("initials", [](const json& a) -> json { return core::initials(argString(a, 0).value_or("")); });
  // Takes no arguments; each preset becomes an object holding its key and label.
  add("periodPresets", [](const json&) -> json {
    json out = json::array();
    for (const auto& p : core::periodPresets()) out.push_back({{"key", p.key}, {"label", p.label}});
    return out;
  });
  add("resolvePeriod", [](const json& a) -> json {
    auto text = argString(a, 0);
    return text ? periodToJson(core::resolvePeriod(*text, nowArg(a, 1))) : json(nullptr);
  });
}

}  // namespace quandel::registry
