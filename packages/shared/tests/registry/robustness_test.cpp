// Every exported function must answer (never throw or crash) whatever arguments arrive from the
// web app or a case table.
#include <gtest/gtest.h>

#include "registry/registry.hpp"

namespace {

using nlohmann::json;

TEST(Registry, EveryFunctionAnswersBadArgumentsWithoutThrowing) {
  // The arguments mix missing values, nulls, extreme and out-of-range numbers (above 2^53, the
  // largest unsigned 64-bit value), empty and odd strings, impossible dates and wrong types.
  const std::vector<json> badArgs = {
      json::array(),
      json::parse(R"([null, null, null])"),
      json::parse(R"([1e308, -1e308, 0])"),
      json::parse(R"([-9007199254740993, 18446744073709551615, 3.5])"),
      json::parse(R"(["", "", ""])"),
      json::parse(R"(["\u0000\uffff", "9999-12-31T24:00:00Z", "ZZ"])"),
      json::parse(R"([{"theme": ["dark"]}, [1, 2], {"prefersDark": null}])"),
      json::parse(R"([[], {}, true, false])"),
      json::parse(R"([9999, "9999-12-31", "0001-01-01"])"),
  };
  for (const auto& name : quandel::registry::names()) {
    for (const auto& args : badArgs) {
      // The result is also dumped, with invalid UTF-8 replaced rather than raising an error, so
      // any output that cannot be written out counts as a failure too.
      EXPECT_NO_THROW({
        json out = quandel::registry::call(name, args);
        (void)out.dump(-1, ' ', false, json::error_handler_t::replace);
      }) << name << args.dump();
    }
  }
}

TEST(Registry, UnknownNamesAndNonArrayArgumentsGiveAnError) {
  // Both an unknown name and arguments that are not an array come back as an object with an
  // "error" key, not as an exception.
  EXPECT_TRUE(quandel::registry::call("gibtEsNicht", json::array()).contains("error"));
  EXPECT_TRUE(quandel::registry::call("parseAmount", json("12,50")).contains("error"));
  EXPECT_EQ(quandel::registry::find("gibtEsNicht"), nullptr);
}

TEST(Registry, ExportsTheNamesTheFacadeUses) {
  for (const char* name :
       {"formatEuro", "formatNumber", "formatDate", "longDate", "parseAmount", "parseDate", "makeDate",
        "dayDiff", "addDays", "today", "initials", "periodPresets", "resolvePeriod", "holidays",
        "workingDays", "calendarDays", "workingDaysText", "calendarDaysText", "normaliseAppearance",
        "appearanceAttributes", "parseAppearancePatch", "writeAppearancePatch", "parseTypedDate",
        "parseTypedMonth", "parseTypedTime"}) {
    // Each of these names must be registered.
    EXPECT_NE(quandel::registry::find(name), nullptr) << name;
  }
}

}  // namespace
