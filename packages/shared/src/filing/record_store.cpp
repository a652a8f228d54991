/*
 * Keeps record batches in one process-wide map under increasing integer handles, so a batch is
 * prepared once and then queried many times. storeRecords builds a complete batch from JSON in one
 * step. storeRecordPack starts a batch from a pack when given handle 0, and adds further groups to
 * an existing batch under that batch's exclusive lock. filterStored looks the batch up, compiles
 * the query and reads the columns under a shared lock. Batches are held by shared_ptr, so
 * releasing a handle never frees a batch that a running query has already fetched.
 */
#include "filing/record_store.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "filing/query_eval.hpp"
#include "filing/record_columns.hpp"
#include "filing/record_pack.hpp"

namespace quandel::core::filing {
namespace {

struct Batch {
  std::shared_mutex lock;  // groups are added under the exclusive lock, queries share it
  RecordColumns columns;
};

struct Store {
  std::mutex mutex;
  // Handles start at 1, so 0 stays free to mean "refused" and "start a new batch".
  int next = 1;
  std::map<int, std::shared_ptr<Batch>> batches;

  int add(std::shared_ptr<Batch> batch) {
    std::lock_guard guard(mutex);
    int handle = next++;
    batches[handle] = std::move(batch);
    return handle;
  }

  // The shared_ptr is copied while the store mutex is held, so the caller keeps the batch alive
  // even if releaseRecords erases it right after.
  std::shared_ptr<Batch> find(int handle) {
    std::lock_guard guard(mutex);
    auto it = batches.find(handle);
    return it == batches.end() ? nullptr : it->second;
  }
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

int storeRecords(std::string_view recordsJson) {
  // With exceptions turned off, malformed text yields a discarded value instead of throwing, and
  // that ends in handle 0.
  auto records = nlohmann::json::parse(recordsJson.begin(), recordsJson.end(), nullptr, false);
  if (records.is_discarded() || !records.is_array()) return 0;
  std::vector<DocRecord> read;
  read.reserve(records.size());
  for (const auto& record : records) read.push_back(readRecord(record));
  records = nlohmann::json();  // the columns keep what queries need; free the parsed text early
  auto batch = std::make_shared<Batch>();
  batch->columns = RecordColumns(std::move(read));
  return store().add(std::move(batch));
}

int storeRecordPack(int handle, std::span<const std::uint8_t> pack) {
  if (handle == 0) {
    auto batch = std::make_shared<Batch>();
    // The new batch enters the store only after its first pack is accepted, so a refused pack
    // leaves no handle behind.
    if (!readRecordPack(pack, batch->columns)) return 0;
    return store().add(std::move(batch));
  }
  auto batch = store().find(handle);
  if (!batch) return 0;
  // The exclusive lock waits until running queries finish, so no query ever sees a half-added
  // group.
  std::unique_lock guard(batch->lock);
  return readRecordPack(pack, batch->columns) ? handle : 0;
}

StoredAnswer filterStored(int handle, std::string_view queryJson, std::string_view today) {
  StoredAnswer answer;
  auto batch = store().find(handle);
  if (!batch) return answer;
  // The query is compiled before the lock is taken, since compiling does not touch the columns.
  auto compiled = compileQueryText(queryJson, today);
  if (!compiled) return answer;
  std::shared_lock guard(batch->lock);
  if (batch->columns.filter(*compiled, answer.hits)) {
    answer.kind = StoredAnswer::Kind::hits;
  } else {
    answer.kind = StoredAnswer::Kind::missingGroups;
    // Groups form a bit mask. For example, a query reading 0b110 over a batch holding 0b010
    // answers missing = 0b100.
    answer.missing = groupsFor(*compiled) & ~batch->columns.groups();
  }
  return answer;
}

std::string filterStoredText(int handle, std::string_view queryJson, std::string_view today) {
  StoredAnswer answer = filterStored(handle, queryJson, today);
  // Both `invalid` and `missingGroups` come out as the same "null" text.
  if (answer.kind != StoredAnswer::Kind::hits) return "null";
  std::string out = "[";
  for (std::size_t i = 0; i < answer.hits.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(answer.hits[i]);
  }
  return out + "]";
}

bool releaseRecords(int handle) {
  Store& s = store();
  std::lock_guard guard(s.mutex);
  return s.batches.erase(handle) > 0;
}

}  // namespace quandel::core::filing
