// Tight loops over the hot text and calendar functions, run the same way inside the native and
// the WebAssembly build so the benchmark compares compiled code, not the JavaScript boundary.
#pragma once

#include <string_view>

namespace quandel::registry {

// Runs `fn` ("parseAmount", "parseDate", "workingDaysYear") `rounds` times over each line of
// `inputs`; `extra` is the moment for parseDate and the state for workingDaysYear (lines are
// years). Answers a checksum so the work cannot be optimised away; -1 for an unknown name.
double runBenchBatch(std::string_view fn, std::string_view inputs, std::string_view extra, int rounds);

}  // namespace quandel::registry
