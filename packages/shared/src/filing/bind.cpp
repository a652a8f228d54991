// WebAssembly entry points for evaluating one smart query over many records in one call.
// Strings in, strings out; "null" answers an unreadable query or record list.
#include <emscripten/bind.h>

#include <cmath>
#include <string>

#include "filing/query_eval.hpp"

namespace {

namespace filing = quandel::core::filing;

std::string filterSmartQueryBatch(const std::string& query, const std::string& records,
                                  const std::string& today) {
  return filing::filterRecordsText(query, records, today);
}

// A handle greater than zero, or 0 when the records are no JSON array.
double storeSmartRecords(const std::string& records) {
  return static_cast<double>(filing::storeRecords(records));
}

int handleOf(double handle) {
  if (!std::isfinite(handle) || handle != std::floor(handle) || handle < 1 || handle > 2e9) {
    return 0;
  }
  return static_cast<int>(handle);
}

std::string filterSmartStored(double handle, const std::string& query, const std::string& today) {
  return filing::filterStoredText(handleOf(handle), query, today);
}

bool releaseSmartRecords(double handle) { return filing::releaseRecords(handleOf(handle)); }

}  // namespace

EMSCRIPTEN_BINDINGS(quandel_filing) {
  emscripten::function("filterSmartQueryBatch", &filterSmartQueryBatch);
  emscripten::function("storeSmartRecords", &storeSmartRecords);
  emscripten::function("filterSmartStored", &filterSmartStored);
  emscripten::function("releaseSmartRecords", &releaseSmartRecords);
}
