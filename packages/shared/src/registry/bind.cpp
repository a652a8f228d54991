// WebAssembly entry points. Every function takes and answers plain strings or numbers; no
// exception may cross into JavaScript (a throw would abort the whole instance).
#include <emscripten/bind.h>

#include <cmath>
#include <limits>
#include <string>

#include "calendar/holidays.hpp"
#include "registry/bench_batch.hpp"
#include "registry/registry.hpp"
#include "text/amount.hpp"
#include "text/date_format.hpp"
#include "text/date_math.hpp"
#include "text/number_format.hpp"
#include "text/parse_date.hpp"

namespace {

using nlohmann::json;
namespace core = quandel::core;

std::string dumpJson(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Generic dispatch: name and JSON-encoded argument array in, JSON-encoded answer out.
std::string callJson(const std::string& name, const std::string& argsJson) {
  json args = json::parse(argsJson, nullptr, false);
  if (args.is_discarded()) return R"({"error":"arguments are no JSON"})";
  return dumpJson(quandel::registry::call(name, args));
}

// NaN stands for "no value".
double parseAmount(const std::string& text) {
  auto v = core::parseAmount(text);
  return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

// The empty string stands for "no value".
std::string parseDate(const std::string& text, const std::string& now) {
  return core::parseDate(text, now).value_or("");
}

std::string formatEuro(double v) { return core::formatEuro(v); }
std::string formatNumber(double v) { return core::formatNumber(v); }
std::string formatDate(const std::string& iso) { return core::formatDate(iso); }

double workingDays(const std::string& from, const std::string& to, const std::string& state) {
  return static_cast<double>(
      core::calendar::workingDays(from, to, core::calendar::normaliseState(state)));
}

double calendarDays(const std::string& from, const std::string& to) {
  return static_cast<double>(core::calendar::calendarDays(from, to));
}

// NaN stands for "no value".
double dayDiff(const std::string& a, const std::string& b) {
  auto d = core::dayDiff(a, b);
  return d ? static_cast<double>(*d) : std::numeric_limits<double>::quiet_NaN();
}

std::string addDays(const std::string& date, double n) {
  if (!std::isfinite(n) || n != std::floor(n) || std::fabs(n) > 1e7) return "";
  return core::addDays(date, static_cast<std::int64_t>(n)).value_or("");
}

// Holidays as "YYYY-MM-DD" joined by ",".
std::string holidayList(double year, const std::string& state) {
  if (!std::isfinite(year) || year != std::floor(year)) return "";
  auto days = core::calendar::holidays(static_cast<std::int64_t>(year),
                                       core::calendar::normaliseState(state));
  std::string out;
  if (!days) return out;
  for (const auto& d : *days) {
    if (!out.empty()) out += ',';
    out += d;
  }
  return out;
}

// Loops over many inputs inside the module (benchmark of the compiled code without the boundary).
double benchBatch(const std::string& fn, const std::string& inputs, const std::string& extra,
                  double rounds) {
  return quandel::registry::runBenchBatch(fn, inputs, extra, static_cast<int>(rounds));
}

// Echo for measuring the cost of one string-in, string-out call.
std::string echo(const std::string& text) { return text; }

}  // namespace

EMSCRIPTEN_BINDINGS(quandel_core) {
  emscripten::function("call", &callJson);
  emscripten::function("parseAmount", &parseAmount);
  emscripten::function("parseDate", &parseDate);
  emscripten::function("formatEuro", &formatEuro);
  emscripten::function("formatNumber", &formatNumber);
  emscripten::function("formatDate", &formatDate);
  emscripten::function("workingDays", &workingDays);
  emscripten::function("calendarDays", &calendarDays);
  emscripten::function("dayDiff", &dayDiff);
  emscripten::function("addDays", &addDays);
  emscripten::function("holidayList", &holidayList);
  emscripten::function("echo", &echo);
  emscripten::function("benchBatch", &benchBatch);
}
