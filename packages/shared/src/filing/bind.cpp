// WebAssembly entry points for evaluating one smart query over many records in one call.
// Strings in, strings out; "null" answers an unreadable query or record list.
//
// Large batches come in packed (see record_pack.hpp): recordPackBuffer(bytes) hands out a staging
// area in the module's memory, the device writes the pack into it, loadRecordPack(handle) reads
// it. filterRecordBatch answers the number of hits, which recordBatchHits() then shows.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "filing/query_eval.hpp"
#include "filing/record_store.hpp"

namespace {

namespace filing = quandel::core::filing;
using emscripten::val;

constexpr double kMaxPackBytes = 1 << 30;

// Left uninitialised: the device overwrites what it uses, and untouched pages cost nothing.
struct Staging {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

Staging& staging() {
  static Staging area;
  return area;
}

std::vector<std::uint32_t>& lastHits() {
  static std::vector<std::uint32_t> hits;
  return hits;
}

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

// A Uint8Array over a fresh staging area of `bytes` bytes (empty when the size is unusable). The
// view is only valid until the module next allocates memory: fill it right away.
val recordPackBuffer(double bytes) {
  Staging& area = staging();
  area.data.reset();
  area.size = 0;
  if (std::isfinite(bytes) && bytes >= 0 && bytes <= kMaxPackBytes && bytes == std::floor(bytes)) {
    area.size = static_cast<std::size_t>(bytes);
    area.data.reset(new (std::nothrow) std::uint8_t[area.size]);
    if (!area.data) area.size = 0;
  }
  return val(emscripten::typed_memory_view(area.size, area.data.get()));
}

// Reads the first `bytes` bytes of the staging area into batch `handle` (0 starts a new one);
// answers the handle or 0.
double loadRecordPack(double handle, double bytes) {
  Staging& area = staging();
  int into = handle == 0 ? 0 : handleOf(handle);
  int result = 0;
  if ((handle == 0 || into != 0) && bytes >= 0 && bytes <= static_cast<double>(area.size)) {
    result = filing::storeRecordPack(
        into, std::span<const std::uint8_t>(area.data.get(), static_cast<std::size_t>(bytes)));
  }
  area.data.reset();
  area.size = 0;
  return static_cast<double>(result);
}

// The number of hits, -1 when the query cannot be answered, -2 when the batch lacks column groups
// the query reads (recordBatchMissing names them).
double filterRecordBatch(double handle, const std::string& query, const std::string& today) {
  auto answer = filing::filterStored(handleOf(handle), query, today);
  if (answer.kind == filing::StoredAnswer::Kind::invalid) return -1;
  if (answer.kind == filing::StoredAnswer::Kind::missingGroups) return -2;
  lastHits() = std::move(answer.hits);
  return static_cast<double>(lastHits().size());
}

double recordBatchMissing(double handle, const std::string& query, const std::string& today) {
  auto answer = filing::filterStored(handleOf(handle), query, today);
  if (answer.kind == filing::StoredAnswer::Kind::invalid) return -1;
  return static_cast<double>(answer.missing);
}

// A Uint32Array over the hits of the last filterRecordBatch call (valid until the next call).
val recordBatchHits() {
  auto& hits = lastHits();
  return val(emscripten::typed_memory_view(hits.size(), hits.data()));
}

}  // namespace

EMSCRIPTEN_BINDINGS(quandel_filing) {
  emscripten::function("filterSmartQueryBatch", &filterSmartQueryBatch);
  emscripten::function("storeSmartRecords", &storeSmartRecords);
  emscripten::function("filterSmartStored", &filterSmartStored);
  emscripten::function("releaseSmartRecords", &releaseSmartRecords);
  emscripten::function("recordPackBuffer", &recordPackBuffer);
  emscripten::function("loadRecordPack", &loadRecordPack);
  emscripten::function("filterRecordBatch", &filterRecordBatch);
  emscripten::function("recordBatchMissing", &recordBatchMissing);
  emscripten::function("recordBatchHits", &recordBatchHits);
}
