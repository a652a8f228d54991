// Exported holiday calendar: holidays per state, working-day and calendar-day counts and texts.
#include "calendar/holiday_rules.hpp"
#include "calendar/holidays.hpp"
#include "registry/args.hpp"
#include "registry/modules.hpp"
#include "registry/registry.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
namespace cal = quandel::core::calendar;

// A missing or empty state becomes "NW" through normaliseState; any other text is upper-cased
// without further checks.
std::string stateArg(const json& args, std::size_t i) { return cal::normaliseState(argString(args, i)); }

}  // namespace

void registerCalendarExports() {
  add("holidays", [](const json& a) -> json {
    auto year = argInteger(a, 0);
    // A non-integer year answers null; holidays itself refuses years outside 1 to 9999, which also
    // gives null.
    if (!year) return nullptr;
    auto days = cal::holidays(*year, stateArg(a, 1));
    return days ? json(*days) : json(nullptr);
  });
  add("workingDays", [](const json& a) -> json {
    auto from = argString(a, 0), to = argString(a, 1);
    // A missing date counts as zero days, the same answer the core gives for unreadable or
    // reversed ranges.
    if (!from || !to) return 0;
    return cal::workingDays(*from, *to, stateArg(a, 2));
  });
  add("calendarDays", [](const json& a) -> json {
    auto from = argString(a, 0), to = argString(a, 1);
    if (!from || !to) return 0;
    return cal::calendarDays(*from, *to);
  });
  add("workingDaysText", [](const json& a) -> json {
    auto n = argInteger(a, 0);
    // Without a second argument the text ends with the generic "Feiertage geprüft" note instead of
    // a state name.
    return n ? json(cal::workingDaysText(*n, argString(a, 1))) : json(nullptr);
  });
  add("calendarDaysText", [](const json& a) -> json {
    auto n = argInteger(a, 0);
    return n ? json(cal::calendarDaysText(*n)) : json(nullptr);
  });
  add("holidayStates", [](const json&) -> json {
    json out = json::array();
    for (const auto& s : cal::kStates) out.push_back({{"code", s.code}, {"name", s.name}});
    return out;
  });
  add("stateName", [](const json& a) -> json {
    // stateName gives back an unknown code unchanged, so any string gets a string answer.
    auto code = argString(a, 0);
    return code ? json(cal::stateName(*code)) : json(nullptr);
  });
}

}  // namespace quandel::registry
