/*
 * Round-trips every listed value of every appearance field through writeAppearancePatch and
 * parseAppearancePatch, one field per patch. It then round-trips one patch holding all fields and
 * checks that normaliseAppearance leaves that patch unchanged.
 */
#include <gtest/gtest.h>

#include "appearance/prefs.hpp"

namespace {

using nlohmann::json;
using namespace quandel::core::appearance;

// Every single-field patch the assistant may send survives writing and reading back.
TEST(AppearancePatch, WrittenPatchesReadBackUnchanged) {
  const json values = json::parse(R"({
    "theme": ["system", "light", "dark"], "contrast": ["system", "normal", "more"],
    "textScale": [90, 100, 110, 125, 150], "motion": ["system", "reduce"],
    "underlineLinks": [true, false], "strongFocus": [true, false], "largeTargets": [true, false],
    "easyReading": [true, false], "plainLanguage": [true, false],
    "answerLength": ["kurz", "normal", "ausfuehrlich"]})");
  json all = json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    for (const auto& v : it.value()) {
      json patch = {{it.key(), v}};
      auto back = parseAppearancePatch(writeAppearancePatch(patch));
      ASSERT_TRUE(back.has_value()) << patch.dump();
      EXPECT_EQ(*back, patch);
      // Later values overwrite earlier ones, so the combined patch holds the last value of each
      // list, such as "dark" and 150.
      all[it.key()] = v;
    }
  }
  EXPECT_EQ(parseAppearancePatch(writeAppearancePatch(all)).value_or(json()), all);
  EXPECT_EQ(normaliseAppearance(all), all);
}

}  // namespace
