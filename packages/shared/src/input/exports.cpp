// Exported parsers for typed dates, months and times of the date and time fields.
#include "input/typed.hpp"
#include "registry/args.hpp"
#include "registry/modules.hpp"
#include "registry/registry.hpp"

namespace quandel::registry {
namespace {

using nlohmann::json;
namespace in = quandel::core::input;

template <auto Parse>
json typed(const json& args) {
  auto text = argString(args, 0);
  if (!text) return nullptr;
  return optionalToJson(Parse(*text, argString(args, 1).value_or("")));
}

}  // namespace

void registerInputExports() {
  add("parseTypedDate", typed<in::parseTypedDate>);
  add("parseTypedMonth", typed<in::parseTypedMonth>);
  add("parseTypedTime", typed<in::parseTypedTime>);
}

}  // namespace quandel::registry
