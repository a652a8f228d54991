// Name-based dispatch of the exported core functions: the case runners (native and
// WebAssembly) and the generic facade call every exported function through this table.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quandel::registry {

// A function takes its arguments as a JSON array and answers a JSON value
// (null for "no value"). It must never throw.
using Fn = nlohmann::json (*)(const nlohmann::json& args);

// Registers a function under its exported name. Called from the register*Exports functions of
// each module (see modules.hpp); later registrations of the same name replace earlier ones.
bool add(std::string_view name, Fn fn);

// Finds a function; nullptr when the name is unknown. Registers every module on first use.
Fn find(std::string_view name);

// Calls a function by name; answers {"error": "..."} as JSON for an unknown name or bad arguments.
nlohmann::json call(std::string_view name, const nlohmann::json& args);

// Every registered name, sorted.
std::vector<std::string> names();

}  // namespace quandel::registry
